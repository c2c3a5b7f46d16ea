// Which components contact delivery calls: those whose type declares a physics hook
// (itself or through a base), in their order on the object; the rest are passed by.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace PhysicsTests {
namespace {

using ContactListenerTest = PhysicsTest;
using Lines = std::vector<std::string>;

// Hears through its base's overrides only.
class InheritedLog : public ContactLog {};

// Declares one hook, out of reach from outside.
class PrivateTriggerExit : public Component {
public:
    EventLog log = std::make_shared<std::vector<std::string>>();

private:
    void OnTriggerExit2D(Collider2D* other) override { log->push_back("TriggerExit " + other->Name()); }
};

class Silent : public Component {};

TEST_F(ContactListenerTest, OnlyTypesDeclaringAPhysicsHookAreCounted) {
    GameObject* go = Make("probe", {0, 0});
    struct Case {
        const char* name;
        Component* component;
        bool hears;
    };
    const Case cases[] = {
        {"Transform", go->transform(), false},
        {"Rigidbody2D", go->AddComponent<Rigidbody2D>(), false},
        {"BoxCollider2D", go->AddComponent<BoxCollider2D>(), false},
        {"Silent", go->AddComponent<Silent>(), false},
        {"ContactLog", go->AddComponent<ContactLog>(), true},
        {"InheritedLog", go->AddComponent<InheritedLog>(), true},
        {"PrivateTriggerExit", go->AddComponent<PrivateTriggerExit>(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.component->HandlesContacts(), c.hears) << c.name;
}

TEST_F(ContactListenerTest, InheritedAndPrivateHooksStillArriveInComponentOrder) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    Rigidbody2D* drop = DynamicCircle("drop", {0, 3});
    GameObject* dropObject = drop->gameObject();
    auto* first = dropObject->AddComponent<InheritedLog>();
    dropObject->AddComponent<Silent>();
    auto* second = dropObject->AddComponent<ContactLog>();
    Lines order;  // one list for both: the order between them shows
    first->onTriggerEnter = [&](Collider2D*) { order.push_back("first enter"); };
    first->onTriggerExit = [&](Collider2D*) { order.push_back("first exit"); };
    second->onTriggerEnter = [&](Collider2D*) { order.push_back("second enter"); };
    second->onTriggerExit = [&](Collider2D*) { order.push_back("second exit"); };
    auto* privateExit = area->gameObject()->AddComponent<PrivateTriggerExit>();
    Steps(100);
    EXPECT_EQ(order, (Lines{"first enter", "second enter", "first exit", "second exit"}));
    EXPECT_EQ(*first->log, (Lines{"TriggerEnter area", "TriggerExit area"}));
    EXPECT_EQ(*privateExit->log, (Lines{"TriggerExit drop"}));
}

TEST_F(ContactListenerTest, AListenerAddedToAQuietPairHearsItsNextContact) {
    StaticBox("Ground", {0, 0}, {10, 1});
    Rigidbody2D* ball = DynamicCircle("Ball", {0, 2}, 0.25f);
    Steps(60);  // landed with nobody listening
    auto* log = ball->gameObject()->AddComponent<ContactLog>();
    ball->transform()->SetPosition({0, 5, 0});
    Steps(80);
    // The landing counts as entered although nobody heard it: its exit reaches whoever
    // listens when it ends, then the new landing with its own contact data.
    EXPECT_EQ(*log->log, (Lines{"CollisionExit Ground", "CollisionEnter Ground"}));
    ASSERT_EQ(log->enters.size(), 1u);
    ASSERT_GE(log->enters[0].ContactCount(), 1);
    EXPECT_NEAR(log->enters[0].contacts[0].normal.y, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace PhysicsTests

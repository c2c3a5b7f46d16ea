// Contact delivery: trigger and collision enter/exit, balanced however a contact ends.
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTestSupport.h"

namespace PhysicsTests {
namespace {

using ContactTest = PhysicsTest;
using Lines = std::vector<std::string>;

TEST_F(ContactTest, DropFallingThroughATriggerEntersAndLeavesOnce) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    Rigidbody2D* drop = DynamicCircle("drop", {0, 3});
    auto* dropLog = drop->gameObject()->AddComponent<ContactLog>();
    auto* areaLog = area->gameObject()->AddComponent<ContactLog>();
    Steps(100);
    EXPECT_EQ(*dropLog->log, (Lines{"TriggerEnter area", "TriggerExit area"}));
    EXPECT_EQ(*areaLog->log, (Lines{"TriggerEnter drop", "TriggerExit drop"}));
    // The zone is 2 high around y = 0, so its lower edge is at -1 and the drop's centre has passed
    // right through.
    EXPECT_LT(drop->transform()->Position().y, -1.0f);  // a trigger does not stop it
}

TEST_F(ContactTest, CollisionReportsBothSidesWithContactData) {
    BoxCollider2D* ground = StaticBox("Ground", {0, 0}, {10, 1});
    Rigidbody2D* ball = DynamicCircle("Ball", {0, 2}, 0.25f);
    auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
    auto* groundLog = ground->gameObject()->AddComponent<ContactLog>();
    Steps(60);
    // These stop the test on failure because the lines below index enters[0] on both logs.
    ASSERT_EQ(*ballLog->log, (Lines{"CollisionEnter Ground"}));
    ASSERT_EQ(*groundLog->log, (Lines{"CollisionEnter Ball"}));

    // In the data a side receives, collider and rigidbody belong to the object it met, while
    // otherCollider and otherRigidbody are its own. The ground has no Rigidbody2D, so rigidbody is
    // null here, yet gameObject() still gives the ground's object.
    const Collision2D& seenByBall = ballLog->enters[0];
    EXPECT_EQ(seenByBall.collider, ground);
    EXPECT_EQ(seenByBall.otherCollider, ball->GetComponent<CircleCollider2D>());
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_EQ(seenByBall.otherRigidbody, ball);
    EXPECT_EQ(seenByBall.gameObject(), ground->gameObject());
    ASSERT_GE(seenByBall.ContactCount(), 1);
    EXPECT_NEAR(seenByBall.contacts[0].normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(seenByBall.contacts[0].normal.y, 1.0f, 1e-4f);  // from the ground towards the ball
    // The ground is 1 high around y = 0, so its top is at 0.5. The tolerance leaves room for the
    // solver's small overlap or gap.
    EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.5f, 0.05f);
    // The velocity is that of the object met minus the receiver's own: 0 minus a negative fall
    // speed is positive. It is the speed of the impact, not of the ball at rest afterwards.
    EXPECT_GT(seenByBall.relativeVelocity.y, 1.0f);  // the ground comes up at the falling ball

    // The same contact from the other side: the colliders swap places, and the normal and relative
    // velocity change sign.
    const Collision2D& seenByGround = groundLog->enters[0];
    EXPECT_EQ(seenByGround.collider, ball->GetComponent<CircleCollider2D>());
    EXPECT_EQ(seenByGround.rigidbody, ball);
    EXPECT_NEAR(seenByGround.contacts[0].normal.y, -1.0f, 1e-4f);
    EXPECT_LT(seenByGround.relativeVelocity.y, -1.0f);

    // Lifted away: one exit each.
    ball->transform()->SetPosition({0, 5, 0});
    // Moving the transform reports nothing by itself; a step has to find the pair apart. Two steps
    // are too few for the ball to fall back and enter again.
    Steps(2);
    EXPECT_EQ(ballLog->Count("CollisionExit Ground"), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit Ball"), 1);
    // An exit carries no contact points, so a hook must not index contacts there as it may in an
    // enter.
    EXPECT_TRUE(ballLog->exits[0].contacts.empty());
}

// The area has no body of its own and attaches to the one on its parent. A contact of that
// collider is therefore delivered to two objects, the collider's and the body's, and each log must
// hold it once rather than twice.
TEST_F(ContactTest, ColliderOnAChildReportsToItsObjectAndToTheBodysObject) {
    GameObject* cup = Make("Cup", {0, 0});
    auto* cupBody = cup->AddComponent<Rigidbody2D>();
    // A kinematic body ignores gravity, so the cup stays put while the drop falls through it.
    cupBody->SetIsKinematic(true);
    GameObject* areaObject = Make("area", {0, 0.5f}, cup->transform());
    auto* area = areaObject->AddComponent<BoxCollider2D>();
    area->SetSize({2, 1});
    area->SetIsTrigger(true);
    auto* cupLog = cup->AddComponent<ContactLog>();
    auto* areaLog = areaObject->AddComponent<ContactLog>();
    Rigidbody2D* drop = DynamicCircle("FlowObj(Clone)", {0, 3});
    Steps(100);
    EXPECT_EQ(*cupLog->log, (Lines{"TriggerEnter FlowObj(Clone)", "TriggerExit FlowObj(Clone)"}));
    EXPECT_EQ(*areaLog->log, (Lines{"TriggerEnter FlowObj(Clone)", "TriggerExit FlowObj(Clone)"}));
    EXPECT_EQ(area->AttachedRigidbody(), cupBody);
    (void)drop;
}

// Ways a drop resting inside a trigger zone stops touching it. `atOnce`: the exit is
// delivered during the call itself; otherwise after the next step.
struct EndCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    bool atOnce;
    // May destroy either object, so the caller must not use drop or area afterwards.
    std::function<void(Scene&, Rigidbody2D* drop, BoxCollider2D* area)> end;
    // GoogleTest finds this when it prints a parameter; otherwise it would dump the bytes of the
    // struct.
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerEndTest : public PhysicsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TriggerEndTest, ExitIsDeliveredOnceToBothSides) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    Rigidbody2D* drop = DynamicCircle("drop", {0, 0});
    // Without gravity the drop stays in the zone, so only the change under test can end the
    // contact.
    drop->SetGravityScale(0);
    // The log is a shared pointer. Holding a copy keeps the lines readable after a case has
    // destroyed the component that wrote them.
    EventLog dropLog = drop->gameObject()->AddComponent<ContactLog>()->log;
    EventLog areaLog = area->gameObject()->AddComponent<ContactLog>()->log;
    Steps(2);
    ASSERT_EQ(*dropLog, (Lines{"TriggerEnter area"}));
    ASSERT_EQ(*areaLog, (Lines{"TriggerEnter drop"}));

    GetParam().end(scene, drop, area);
    // Checked before any step runs, so an exit that waited for the simulation would fail here.
    if (GetParam().atOnce) {
        EXPECT_EQ(*dropLog, (Lines{"TriggerEnter area", "TriggerExit area"}));
        EXPECT_EQ(*areaLog, (Lines{"TriggerEnter drop", "TriggerExit drop"}));
    }
    // Gives the waiting cases time to deliver, and would reveal a second exit or a new enter in
    // the others.
    Steps(5);
    EXPECT_EQ(*dropLog, (Lines{"TriggerEnter area", "TriggerExit area"}));
    EXPECT_EQ(*areaLog, (Lines{"TriggerEnter drop", "TriggerExit drop"}));
    // Balanced logs are not enough: no record of the pair may stay behind as touching.
    EXPECT_EQ(World().TouchingPairCount(), 0);
}

// Switching off, deactivating or destroying a collider reports at once. Moving it, turning off its
// body and changing layers only take effect on contacts in a step, and Destroy waits for the end
// of the frame. MatrixChanged works because both objects are on layer 0.
INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerEndTest,
    ::testing::Values(
        EndCase{"MovedOut", false, [](Scene&, Rigidbody2D* d, BoxCollider2D*) { d->transform()->SetPosition({5, 0, 0}); }},
        EndCase{"DropColliderOff", true,
                [](Scene&, Rigidbody2D* d, BoxCollider2D*) { d->GetComponent<CircleCollider2D>()->SetEnabled(false); }},
        EndCase{"AreaColliderOff", true, [](Scene&, Rigidbody2D*, BoxCollider2D* a) { a->SetEnabled(false); }},
        EndCase{"DropDeactivated", true, [](Scene&, Rigidbody2D* d, BoxCollider2D*) { d->gameObject()->SetActive(false); }},
        EndCase{"AreaDeactivated", true, [](Scene&, Rigidbody2D*, BoxCollider2D* a) { a->gameObject()->SetActive(false); }},
        EndCase{"DropDestroyedImmediately", true, [](Scene& s, Rigidbody2D* d, BoxCollider2D*) { s.DestroyImmediate(d->gameObject()); }},
        EndCase{"AreaDestroyedImmediately", true, [](Scene& s, Rigidbody2D*, BoxCollider2D* a) { s.DestroyImmediate(a->gameObject()); }},
        EndCase{"DropDestroyedAtFrameEnd", false, [](Scene& s, Rigidbody2D* d, BoxCollider2D*) { s.Destroy(d->gameObject()); }},
        EndCase{"DropColliderDestroyed", true,
                [](Scene& s, Rigidbody2D* d, BoxCollider2D*) { s.DestroyImmediate(d->GetComponent<CircleCollider2D>()); }},
        EndCase{"DropBodyOff", false, [](Scene&, Rigidbody2D* d, BoxCollider2D*) { d->SetEnabled(false); }},
        EndCase{"DropNotSimulated", false, [](Scene&, Rigidbody2D* d, BoxCollider2D*) { d->SetSimulated(false); }},
        EndCase{"DropLayerIgnored", false,
                [](Scene&, Rigidbody2D* d, BoxCollider2D*) {
                    // The area stays on layer 0, so the pair is filtered out as soon as the drop
                    // is on layer 9.
                    Physics2D::IgnoreLayerCollision(0, 9);
                    d->gameObject()->SetLayer(9);
                }},
        EndCase{"MatrixChanged", false, [](Scene&, Rigidbody2D*, BoxCollider2D*) { Physics2D::IgnoreLayerCollision(0, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Changes that rebuild the shapes but leave the drop inside report nothing.
struct StayCase {
    const char* name;
    // Must leave both objects alive and overlapping, since the test uses them afterwards.
    std::function<void(Rigidbody2D* drop, BoxCollider2D* area)> change;
    friend void PrintTo(const StayCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerStayTest : public PhysicsTest, public ::testing::WithParamInterface<StayCase> {};

TEST_P(TriggerStayTest, NoSpuriousExitOrEnter) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    Rigidbody2D* drop = DynamicCircle("drop", {0, 0});
    drop->SetGravityScale(0);
    EventLog dropLog = drop->gameObject()->AddComponent<ContactLog>()->log;
    Steps(2);
    ASSERT_EQ(*dropLog, (Lines{"TriggerEnter area"}));
    GetParam().change(drop, area);
    Steps(5);
    EXPECT_EQ(*dropLog, (Lines{"TriggerEnter area"}));
    // An unchanged log would also result from a lost exit, so the contact itself is checked too.
    EXPECT_TRUE(area->IsTouching(drop->GetComponent<CircleCollider2D>()));
}

// The overlap survives each change: moved by 0.3, the area spans -0.7 to 1.3 in x and still holds
// the drop at 0. DropBodyOffAndOn has no step between its two calls, so the end that DropBodyOff
// reports after a step is never seen.
INSTANTIATE_TEST_SUITE_P(
    Changes, TriggerStayTest,
    ::testing::Values(StayCase{"AreaResized", [](Rigidbody2D*, BoxCollider2D* a) { a->SetSize({3, 3}); }},
                      StayCase{"DropResized", [](Rigidbody2D* d, BoxCollider2D*) { d->GetComponent<CircleCollider2D>()->SetRadius(0.2f); }},
                      StayCase{"DropToKinematic", [](Rigidbody2D* d, BoxCollider2D*) { d->SetIsKinematic(true); d->SetIsKinematic(false); }},
                      StayCase{"AreaMovedALittle", [](Rigidbody2D*, BoxCollider2D* a) { a->transform()->SetPosition({0.3f, 0, 0}); }},
                      StayCase{"DropBodyOffAndOn", [](Rigidbody2D* d, BoxCollider2D*) { d->SetEnabled(false); d->SetEnabled(true); }},
                      StayCase{"AreaOffsetMoved", [](Rigidbody2D*, BoxCollider2D* a) { a->SetOffset({0.2f, 0.2f}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, TriggerBecomingSolidEndsTheTriggerAndStartsACollision) {
    BoxCollider2D* block = StaticBox("Block", {0, 0}, {2, 2}, true);
    // The block's top is at y = 1 and the drop's lowest point at 0.95. They overlap by 0.05,
    // enough to touch both as a trigger and as a solid.
    Rigidbody2D* drop = DynamicCircle("drop", {0, 1.05f}, 0.1f);
    drop->SetGravityScale(0);
    EventLog log = drop->gameObject()->AddComponent<ContactLog>()->log;
    Steps(2);
    ASSERT_EQ(*log, (Lines{"TriggerEnter Block"}));
    // The two colliders stay the same but the kind of contact changes. The old one must end
    // through the trigger hook before the new one begins through the collision hook.
    block->SetIsTrigger(false);
    Steps(2);
    EXPECT_EQ(*log, (Lines{"TriggerEnter Block", "TriggerExit Block", "CollisionEnter Block"}));
}

TEST_F(ContactTest, ManyDropsThroughAZoneStayBalanced) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {3, 1}, true);
    // Its top is at -2.75, well below the zone's lower edge at -0.5, so drops come to rest outside
    // the zone.
    StaticBox("Floor", {0, -3}, {10, 0.5f});
    auto* areaLog = area->gameObject()->AddComponent<ContactLog>();
    // The x positions run from -1 to 1.03, inside the zone's 1.5 to either side. Neighbours are
    // only 0.07 apart, less than a drop's width of 0.1, so the five starting heights keep them
    // from overlapping and spread their arrival.
    for (int i = 0; i < 30; ++i) DynamicCircle("drop" + std::to_string(i), {-1.0f + 0.07f * static_cast<float>(i), 2.0f + 0.3f * static_cast<float>(i % 5)}, 0.05f);
    Steps(200);
    int enters = 0, exits = 0;
    for (const auto& line : *areaLog->log) {
        // rfind with position 0 looks only at the start of the line, which makes it a prefix test.
        enters += line.rfind("TriggerEnter", 0) == 0 ? 1 : 0;
        exits += line.rfind("TriggerExit", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(enters, 30);
    EXPECT_EQ(exits, 30);
}

TEST_F(ContactTest, ReEnabledColliderEntersAgain) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    Rigidbody2D* drop = DynamicCircle("drop", {0, 0});
    drop->SetGravityScale(0);
    EventLog log = drop->gameObject()->AddComponent<ContactLog>()->log;
    Steps(2);
    // Unlike a body switched off and on, a collider delivers its exit inside this call. Enabling
    // it again straight away cannot cancel that, and the next step reports a new enter.
    area->SetEnabled(false);
    area->SetEnabled(true);
    Steps(2);
    EXPECT_EQ(*log, (Lines{"TriggerEnter area", "TriggerExit area", "TriggerEnter area"}));
}

TEST_F(ContactTest, SleepingDropNoticesAZoneAppearingAroundIt) {
    StaticBox("Floor", {0, 0}, {10, 1});
    Rigidbody2D* drop = DynamicCircle("drop", {0, 0.61f});
    EventLog log = drop->gameObject()->AddComponent<ContactLog>()->log;
    Steps(150);
    // An awake drop would meet the new zone in the ordinary way and the test would prove nothing.
    ASSERT_TRUE(drop->IsSleeping());
    // The zone spans y = 0 to 2, so it covers the drop resting on the floor's top at 0.5. Nothing
    // moves here, so the new collider alone has to bring about the contact.
    StaticBox("area", {0, 1}, {2, 2}, true);
    Steps(2);
    EXPECT_EQ(*log, (Lines{"CollisionEnter Floor", "TriggerEnter area"}));
}

}  // namespace
}  // namespace PhysicsTests

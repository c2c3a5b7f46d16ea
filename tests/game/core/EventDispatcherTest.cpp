/*
 * Checks event delivery from registration to the listener: handlers join a named chain on the UI
 * or the trigger channel, a publish runs that chain with one EventData argument, and recorded
 * labels show who ran and in which order. The dispatcher is a single object for the process, so
 * the fixtures remove the names they used, and the main one also resets the switches. Further
 * tests take the parts alone: handler equality, handlers of destroyed components, log output, the
 * typed argument, and the fixed event names and enumeration values.
 */
#include "game/core/EventDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/core/EventNameList.h"
#include "game/core/GameTypes.h"
#include "support/SceneFixture.h"

namespace Game {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A listener object whose members record what they saw.
struct Recorder {
    // Borrowed from the test, so the list has to outlive every handler bound to this object. The
    // suffixes added by the methods below let one list tell which method ran.
    std::vector<std::string>* calls;
    std::string id;
    void OnEvent(const EventData&) { calls->push_back(id); }
    void OnOther(const EventData&) { calls->push_back(id + ":other"); }
    void OnNoArgument() { calls->push_back(id + ":noarg"); }
    void OnConst(const EventData&) const { calls->push_back(id + ":const"); }
};

// A free function has no receiver through which to find the record, so it goes through this
// pointer. It is set only while an EventDispatcherTest exists; tests outside that fixture may
// compare these functions but must not call them.
std::vector<std::string>* freeCalls = nullptr;
void FreeHandler(const EventData&) { freeCalls->push_back("free"); }
void OtherFreeHandler(const EventData&) { freeCalls->push_back("other free"); }

// Every test uses its own event names and removes them afterwards, so the one
// dispatcher of the process starts each test clean of our traffic.
class EventDispatcherTest : public ::testing::Test {
protected:
    EventDispatcherTest() { freeCalls = &calls; }
    ~EventDispatcherTest() override {
        // The fixture does not note which channel a name was used on, so it clears both. Removing
        // a name that has no chain is allowed.
        for (const std::string& name : names) {
            bus.RemoveEventListenerAll(RSEventType::eUIEvent, name);
            bus.RemoveEventListenerAll(RSEventType::eTriggerEvent, name);
        }
        // Tests leave switches off or logging on, and that state belongs to the shared dispatcher.
        // Later tests expect these defaults, and some assert them.
        bus.EnableEventUI = true;
        bus.EnableEventTrigger = true;
        EventDispatcher::EnableLog = false;
        freeCalls = nullptr;
    }

    // Gives Test_Order for Order and remembers it for the destructor. The result is a copy,
    // because a reference into `names` could dangle as soon as a second call makes the vector
    // grow.
    std::string Name(const std::string& suffix) {
        names.push_back("Test_" + suffix);
        return names.back();
    }

    // A keyed handler that records `label` when called.
    EventHandler Keyed(const void* key, const std::string& tag, const std::string& label) {
        // The label is copied into the lambda, since the handler outlives this call. It is no part
        // of the handler's identity: two results with the same key and tag are equal whatever they
        // record.
        return EventHandler(key, tag, [this, label](const EventData&) { calls.push_back(label); });
    }

    EventDispatcher& bus = EventDispatcher::Instance();
    std::vector<std::string> calls;
    std::vector<std::string> names;
};

TEST_F(EventDispatcherTest, InstanceIsOneObjectWithBothChannelsAndSwitchesOn) {
    EXPECT_EQ(&EventDispatcher::Instance(), &bus);
    // Both channels have their entry without this test adding a listener; only names come and go
    // inside them.
    EXPECT_EQ(bus.GetEventList().count(RSEventType::eUIEvent), 1u);
    EXPECT_EQ(bus.GetEventList().count(RSEventType::eTriggerEvent), 1u);
    EXPECT_EQ(bus.GetEventList().size(), 2u);
    EXPECT_TRUE(bus.EnableEventUI);
    EXPECT_TRUE(bus.EnableEventTrigger);
}

TEST_F(EventDispatcherTest, HandlersRunInRegistrationOrderWithTheArgument) {
    const std::string name = Name("Order");
    std::vector<int> seen;
    int key = 0;
    // The factors 1, 10 and 100 mark the three handlers, so 7, 70, 700 proves the order and also
    // that each one received the same argument.
    bus.AddListenerTrigger(name, EventHandler(&key, "a", [&](const EventData& d) { seen.push_back(d.Get<int>()); }));
    bus.AddListenerTrigger(name, EventHandler(&key, "b", [&](const EventData& d) { seen.push_back(d.Get<int>() * 10); }));
    bus.AddListenerTrigger(name, EventHandler(&key, "c", [&](const EventData& d) { seen.push_back(d.Get<int>() * 100); }));

    EXPECT_TRUE(bus.InvokeTrigger(name, 7));
    EXPECT_THAT(seen, ElementsAre(7, 70, 700));
}

TEST_F(EventDispatcherTest, SameHandlerTwiceRunsTwiceAndOneRemovalLeavesOne) {
    const std::string name = Name("Twice");
    Recorder a{&calls, "a"};
    bus.AddListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnEvent));
    bus.AddListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnEvent));

    bus.InvokeTrigger(name, {});
    EXPECT_THAT(calls, ElementsAre("a", "a"));

    calls.clear();
    // The handler to remove is built afresh and found by equality, so callers need not keep the
    // object they registered. One call takes out one entry and leaves the duplicate.
    bus.RemoveListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnEvent));
    EXPECT_TRUE(bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, ElementsAre("a"));
}

TEST_F(EventDispatcherTest, AReceiverGoingAwayTakesAllItsHandlersOnBothChannels) {
    const std::string first = Name("GoneFirst"), second = Name("GoneSecond");
    Recorder gone{&calls, "gone"}, stays{&calls, "stays"};
    bus.AddListenerTrigger(first, EventHandler::Bind(&gone, &Recorder::OnEvent));
    bus.AddListenerTrigger(first, EventHandler::Bind(&stays, &Recorder::OnEvent));
    bus.AddListenerTrigger(first, Keyed(&gone, "lambda", "gone:lambda"));
    bus.AddListenerUI(second, EventHandler::Bind(&gone, &Recorder::OnOther));

    // Only the receiver's address is given, no event name. That must find a bound method and a
    // keyed lambda on one channel and a bound method on the other.
    bus.RemoveListenersOf(&gone);
    EXPECT_TRUE(bus.InvokeTrigger(first, {}));
    EXPECT_THAT(calls, ElementsAre("stays"));
    EXPECT_FALSE(bus.InvokeUI(second, {})) << "a chain left empty is forgotten";
}

TEST_F(EventDispatcherTest, RemovalTakesTheLastEqualHandler) {
    const std::string name = Name("LastOccurrence");
    int receiver = 0;
    int other = 0;
    // Equal identities (same key and tag) with different bodies show which one went.
    bus.AddListenerTrigger(name, Keyed(&receiver, "tag", "first"));
    bus.AddListenerTrigger(name, Keyed(&other, "tag", "middle"));
    bus.AddListenerTrigger(name, Keyed(&receiver, "tag", "last"));

    // The first and third entries both match this key and tag. The search takes the later one, so
    // "last" goes and "first" stays; the label passed here plays no part.
    bus.RemoveListenerTrigger(name, Keyed(&receiver, "tag", "unused"));
    bus.InvokeTrigger(name, {});
    EXPECT_THAT(calls, ElementsAre("first", "middle"));
}

TEST_F(EventDispatcherTest, RemovingTheLastHandlerForgetsTheName) {
    const std::string name = Name("Forget");
    Recorder a{&calls, "a"};
    bus.AddListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnEvent));
    ASSERT_EQ(bus.ListenerCount(RSEventType::eTriggerEvent, name), 1u);

    bus.RemoveListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnEvent));
    EXPECT_FALSE(bus.InvokeTrigger(name, {}));
    EXPECT_FALSE(bus.InvokeEvent(RSEventType::eTriggerEvent, name, {}));
    // The name itself must be gone from the channel, not merely left with an empty chain. Both
    // ways of publishing above report this as false.
    EXPECT_EQ(bus.GetEventList().at(RSEventType::eTriggerEvent).count(name), 0u);
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(EventDispatcherTest, RemovingWhatWasNeverAddedChangesNothing) {
    const std::string name = Name("NeverAdded");
    const std::string silent = Name("Silent");
    Recorder a{&calls, "a"};
    Recorder b{&calls, "b"};
    bus.AddListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnEvent));

    // Each of these removals misses the stored handler in one respect or names no chain at all.
    // None may throw, and the handler of `a` has to survive them.
    bus.RemoveListenerTrigger(name, EventHandler::Bind(&b, &Recorder::OnEvent));      // other receiver
    bus.RemoveListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnOther));      // other method
    bus.RemoveListenerTrigger(silent, EventHandler::Bind(&a, &Recorder::OnEvent));    // name without a chain
    bus.RemoveListenerUI(name, EventHandler::Bind(&a, &Recorder::OnEvent));           // other channel
    bus.RemoveListenerTriggerAll(silent);

    EXPECT_TRUE(bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, ElementsAre("a"));
    EXPECT_FALSE(bus.InvokeTrigger(silent, {}));
}

TEST_F(EventDispatcherTest, RemoveAllForgetsTheWholeChain) {
    const std::string name = Name("RemoveAll");
    Recorder a{&calls, "a"};
    Recorder b{&calls, "b"};
    bus.AddListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnEvent));
    bus.AddListenerTrigger(name, EventHandler::Bind(&b, &Recorder::OnEvent));
    // Registered under the same name on both channels, so the one "b" recorded below can only come
    // from the UI chain.
    bus.AddListenerUI(name, EventHandler::Bind(&b, &Recorder::OnEvent));

    bus.RemoveListenerTriggerAll(name);
    EXPECT_FALSE(bus.InvokeTrigger(name, {}));
    EXPECT_TRUE(bus.InvokeUI(name, {}));  // the other channel keeps its chain
    EXPECT_THAT(calls, ElementsAre("b"));

    bus.RemoveListenerUIAll(name);
    EXPECT_FALSE(bus.InvokeUI(name, {}));
}

TEST_F(EventDispatcherTest, HandlerRemovingItselfLetsTheRestRunAndIsGoneNextTime) {
    const std::string name = Name("RemoveSelf");
    int key = 0;
    bus.AddListenerTrigger(name, EventHandler(&key, "self", [&](const EventData&) {
        calls.push_back("self");
        // Takes out the entry that is running. The publish works on the chain as it stood at the
        // start, so b and c do not move up and neither is skipped. The body given here never runs,
        // but a handler without one would be refused.
        bus.RemoveListenerTrigger(name, EventHandler(&key, "self", [](const EventData&) {}));
    }));
    bus.AddListenerTrigger(name, Keyed(&key, "b", "b"));
    bus.AddListenerTrigger(name, Keyed(&key, "c", "c"));

    EXPECT_TRUE(bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, ElementsAre("self", "b", "c"));

    calls.clear();
    EXPECT_TRUE(bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, ElementsAre("b", "c"));
}

TEST_F(EventDispatcherTest, OnlyHandlerRemovingItselfSurvivesItsOwnCall) {
    // The chain, and with it the running lambda and its captures, is forgotten
    // mid-call; the lambda must still be able to finish.
    const std::string name = Name("RemoveOnlySelf");
    int key = 0;
    std::string captured = "still alive";
    // `captured` is copied into the lambda while the rest is held by reference, so its text lives
    // inside the handler. Reading it after the removal only works if the dispatcher keeps the
    // handler alive during the call.
    bus.AddListenerTrigger(name, EventHandler(&key, "self", [&, captured](const EventData&) {
        bus.RemoveListenerTriggerAll(name);
        calls.push_back(captured);
    }));

    // The result is true because a handler ran, although the name has no chain left when the call
    // returns.
    EXPECT_TRUE(bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, ElementsAre("still alive"));
    EXPECT_FALSE(bus.InvokeTrigger(name, {}));
}

TEST_F(EventDispatcherTest, ChangesDuringAPublishApplyFromTheNextOne) {
    const std::string name = Name("Snapshot");
    int key = 0;
    bus.AddListenerTrigger(name, EventHandler(&key, "changer", [&](const EventData&) {
        calls.push_back("changer");
        // The list is cleared between the two publishes, so the size is 1 in both and the changes
        // are made twice. The second publish registers another "added", which again waits for the
        // next one, so "added" is recorded only once below. Removing "removed" a second time finds
        // nothing.
        if (calls.size() == 1) {
            bus.AddListenerTrigger(name, Keyed(&key, "added", "added"));
            bus.RemoveListenerTrigger(name, Keyed(&key, "removed", ""));
        }
    }));
    bus.AddListenerTrigger(name, Keyed(&key, "removed", "removed"));

    bus.InvokeTrigger(name, {});
    EXPECT_THAT(calls, ElementsAre("changer", "removed"));

    calls.clear();
    bus.InvokeTrigger(name, {});
    EXPECT_THAT(calls, ElementsAre("changer", "added"));
}

TEST_F(EventDispatcherTest, NestedPublishOfTheSameNameSeesTheCurrentChain) {
    const std::string name = Name("Nested");
    int key = 0;
    // The outer publish took its chain before "late" existed and runs this handler alone. The
    // nested one starts from the chain as it is by then, which gives outer2 and late. Testing for
    // 1 keeps the nested call, which passes 2, from publishing again.
    bus.AddListenerTrigger(name, EventHandler(&key, "outer", [&](const EventData& d) {
        calls.push_back("outer" + std::to_string(d.Get<int>()));
        if (d.Get<int>() == 1) {
            bus.AddListenerTrigger(name, Keyed(&key, "late", "late"));
            bus.InvokeTrigger(name, 2);
        }
    }));

    bus.InvokeTrigger(name, 1);
    EXPECT_THAT(calls, ElementsAre("outer1", "outer2", "late"));
}

// One channel per case; the label ends up both in the event name and in the name of the test.
struct SwitchCase {
    const char* label;
    RSEventType channel;
};

class ChannelSwitchTest : public EventDispatcherTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ChannelSwitchTest, SwitchedOffShorthandCallsNothingButInvokeEventStillDoes) {
    const SwitchCase& c = GetParam();
    const std::string name = Name(std::string("Switch") + c.label);
    Recorder a{&calls, "a"};
    bus.AddEventListener(c.channel, name, EventHandler::Bind(&a, &Recorder::OnEvent));
    const bool ui = c.channel == RSEventType::eUIEvent;
    (ui ? bus.EnableEventUI : bus.EnableEventTrigger) = false;

    // A switched-off channel gives the same false as a name without listeners, so a publisher
    // cannot tell the two apart by the result.
    EXPECT_FALSE(ui ? bus.InvokeUI(name, {}) : bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, IsEmpty());

    // The handler was never removed, and the general call does not look at the switch, so the same
    // chain runs now.
    EXPECT_TRUE(bus.InvokeEvent(c.channel, name, {}));
    EXPECT_THAT(calls, ElementsAre("a"));

    // The other channel's switch is independent.
    (ui ? bus.EnableEventUI : bus.EnableEventTrigger) = true;
    (ui ? bus.EnableEventTrigger : bus.EnableEventUI) = false;
    EXPECT_TRUE(ui ? bus.InvokeUI(name, {}) : bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, ElementsAre("a", "a"));
}

// GoogleTest appends the label to the test name and accepts only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Channels, ChannelSwitchTest,
                         ::testing::Values(SwitchCase{"UI", RSEventType::eUIEvent},
                                           SwitchCase{"Trigger", RSEventType::eTriggerEvent}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EventDispatcherTest, ChannelsAndNamesAreSeparate) {
    const std::string name = Name("CaseSensitive");
    Recorder a{&calls, "a"};
    bus.AddListenerUI(name, EventHandler::Bind(&a, &Recorder::OnEvent));

    EXPECT_FALSE(bus.InvokeTrigger(name, {}));
    std::string lower = name;
    // Turns Test_CaseSensitive into test_CaseSensitive, so one letter's case is the only
    // difference.
    lower[0] = 't';
    EXPECT_FALSE(bus.InvokeUI(lower, {}));
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_TRUE(bus.InvokeUI(name, {}));
    EXPECT_THAT(calls, ElementsAre("a"));
}

TEST_F(EventDispatcherTest, EmptyArgumentReachesTheListener) {
    const std::string name = Name("EndTouch");
    // Two flags are needed: `empty` alone would be false both for a handler that never ran and for
    // one that received a value.
    bool reached = false;
    bool empty = false;
    int key = 0;
    bus.AddListenerTrigger(name, EventHandler(&key, "end", [&](const EventData& d) {
        reached = true;
        empty = d.IsEmpty();
    }));

    // Publishing without an argument has to deliver an empty one rather than skip the listener.
    EXPECT_TRUE(bus.InvokeTrigger(name));
    EXPECT_TRUE(reached);
    EXPECT_TRUE(empty);
}

TEST_F(EventDispatcherTest, WrongTypeReadInAListenerReachesThePublisher) {
    const std::string name = Name("WrongType");
    int key = 0;
    bus.AddListenerTrigger(name, EventHandler(&key, "gold", [](const EventData& d) { (void)d.Get<int>(); }));

    try {
        // The value is held as a float and is not converted to int. The error thrown inside the
        // listener passes through the publish, so the next line is reached only if nothing was
        // thrown.
        bus.InvokeTrigger(name, 2.5f);
        FAIL() << "expected EventDataTypeError";
    } catch (const EventDataTypeError& error) {
        EXPECT_EQ(error.WantedType(), "int");
        EXPECT_EQ(error.HeldType(), "float");
        EXPECT_THAT(error.what(), HasSubstr("int"));
        EXPECT_THAT(error.what(), HasSubstr("float"));
    }
}

TEST_F(EventDispatcherTest, ExceptionStopsTheChainAndReachesThePublisher) {
    const std::string name = Name("Throw");
    int key = 0;
    bus.AddListenerTrigger(name, Keyed(&key, "before", "before"));
    bus.AddListenerTrigger(name, EventHandler(&key, "thrower", [&](const EventData&) {
        calls.push_back("thrower");
        throw std::logic_error("listener failed");
    }));
    // Stands behind the thrower to show that the rest of the chain is dropped for that publish. It
    // is still registered and runs once the thrower has been removed.
    bus.AddListenerTrigger(name, Keyed(&key, "after", "after"));

    EXPECT_THROW(bus.InvokeTrigger(name, {}), std::logic_error);
    EXPECT_THAT(calls, ElementsAre("before", "thrower"));

    // The dispatcher is unharmed: removing the thrower lets the whole chain run.
    calls.clear();
    // Key and tag are enough to find the thrower, so the body given here can be empty.
    bus.RemoveListenerTrigger(name, EventHandler(&key, "thrower", [](const EventData&) {}));
    EXPECT_TRUE(bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, ElementsAre("before", "after"));
}

TEST_F(EventDispatcherTest, BoundMemberFunctionsOfEveryShapeAreCalled) {
    const std::string name = Name("Shapes");
    Recorder a{&calls, "a"};
    const Recorder c{&calls, "c"};
    bus.AddListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnEvent));
    // A method without a parameter can listen as well; the published 1 is simply not passed to it.
    bus.AddListenerTrigger(name, EventHandler::Bind(&a, &Recorder::OnNoArgument));
    bus.AddListenerTrigger(name, EventHandler::Bind(&c, &Recorder::OnConst));
    // Writes through `freeCalls`, which the fixture points at `calls`, so its entry lands in the
    // same list in the right order.
    bus.AddListenerTrigger(name, EventHandler::Function(&FreeHandler));

    bus.InvokeTrigger(name, 1);
    EXPECT_THAT(calls, ElementsAre("a", "a:noarg", "c:const", "free"));
}

TEST(EventHandlerTest, EqualityIsTheSameOperationOnTheSameReceiver) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"};
    Recorder b{&calls, "b"};
    int key = 0;
    int otherKey = 0;
    // Only key and tag count for a keyed handler. The "same key and tag" row pairs this lambda
    // with a different one and still expects equality.
    auto noop = [](const EventData&) {};

    struct Case {
        const char* label;
        EventHandler left;
        EventHandler right;
        bool equal;
    };
    // The last two rows compare handlers of different kinds. Even with the same receiver, a bound
    // method and a keyed handler are never equal, so one cannot be removed by means of the other.
    const std::vector<Case> cases = {
        {"same receiver and method", EventHandler::Bind(&a, &Recorder::OnEvent), EventHandler::Bind(&a, &Recorder::OnEvent), true},
        {"other receiver", EventHandler::Bind(&a, &Recorder::OnEvent), EventHandler::Bind(&b, &Recorder::OnEvent), false},
        {"other method", EventHandler::Bind(&a, &Recorder::OnEvent), EventHandler::Bind(&a, &Recorder::OnOther), false},
        {"other method type", EventHandler::Bind(&a, &Recorder::OnEvent), EventHandler::Bind(&a, &Recorder::OnNoArgument), false},
        {"same key and tag", EventHandler(&key, "t", noop), EventHandler(&key, "t", [](const EventData&) {}), true},
        {"other tag", EventHandler(&key, "t", noop), EventHandler(&key, "u", noop), false},
        {"other key", EventHandler(&key, "t", noop), EventHandler(&otherKey, "t", noop), false},
        {"same function", EventHandler::Function(&FreeHandler), EventHandler::Function(&FreeHandler), true},
        {"other function", EventHandler::Function(&FreeHandler), EventHandler::Function(&OtherFreeHandler), false},
        {"member against keyed", EventHandler::Bind(&a, &Recorder::OnEvent), EventHandler(&a, "OnEvent", noop), false},
        {"function against keyed", EventHandler::Function(&FreeHandler), EventHandler(nullptr, "", noop), false},
    };
    for (const Case& c : cases) {
        // Each pair is compared in both directions, so an equality that looks at only one side's
        // kind would be noticed.
        EXPECT_EQ(c.left == c.right, c.equal) << c.label;
        EXPECT_EQ(c.right == c.left, c.equal) << c.label;
    }
}

TEST(EventHandlerTest, RefusesHandlersThatCouldNeverRun) {
    // A typed null, because Bind needs the receiver's type to match the method. Refusing it here
    // reports the mistake where the handler is made, not later when some event is published.
    Recorder* none = nullptr;
    EXPECT_THROW(EventHandler::Bind(none, &Recorder::OnEvent), std::invalid_argument);
    EXPECT_THROW(EventHandler::Function(nullptr), std::invalid_argument);
    int key = 0;
    EXPECT_THROW(EventHandler(&key, "empty", EventHandler::Callable{}), std::invalid_argument);
}

// A component that listens and, as a faulty receiver would, never removes its handlers.
class ForgetfulListener : public Engine::Component {
public:
    std::vector<std::string>* calls = nullptr;
    std::string id;
    void OnPing(const EventData&) { calls->push_back(id); }  // reads the receiver itself
};

// Two independent choices, how the handler is made and how far the destruction has gone, which
// give the four cases listed below the test.
struct GoneReceiverCase {
    const char* label;
    bool member;      // EventHandler::Bind, or a keyed lambda on behalf of the component
    bool frameEnded;  // the destroyed component's memory is freed too
};
void PrintTo(const GoneReceiverCase& c, std::ostream* out) { *out << c.label; }

class GoneReceiverTest : public TestSupport::SceneFixture, public ::testing::WithParamInterface<GoneReceiverCase> {
protected:
    // The dispatcher outlives the scene of this test, and the "stays" handler is still registered
    // at the end, so the whole chain is removed here.
    ~GoneReceiverTest() override { bus.RemoveEventListenerAll(RSEventType::eTriggerEvent, name); }

    ForgetfulListener* Listener(const std::string& id) {
        auto* l = scene.CreateGameObject(id)->AddComponent<ForgetfulListener>();
        l->calls = &calls;
        l->id = id;
        if (GetParam().member) {
            bus.AddListenerTrigger(name, EventHandler::Bind(l, &ForgetfulListener::OnPing));
        } else {
            // The component is both the key and what the body reads. Running the body after the
            // destruction would read a dead object; the key is what lets the handler be recognised
            // as belonging to it.
            bus.AddListenerTrigger(name, EventHandler(l, "ping", [l](const EventData&) { l->calls->push_back(l->id); }));
        }
        return l;
    }

    EventDispatcher& bus = EventDispatcher::Instance();
    const std::string name = "Test_GoneReceiver";
    std::vector<std::string> calls;
};

// The safety net under RemoveListenersOf: a handler left behind by a destroyed receiver
// is skipped (the sanitizer build sees no read of the freed component) and dropped.
TEST_P(GoneReceiverTest, AHandlerOfADestroyedComponentIsSkippedAndDropped) {
    ForgetfulListener* gone = Listener("gone");
    Listener("stays");
    bus.InvokeTrigger(name, {});
    EXPECT_THAT(calls, ElementsAre("gone", "stays"));
    calls.clear();

    if (GetParam().frameEnded) {
        // Destroy only marks the object, and the frame stepped next completes the destruction. The
        // publish below therefore meets a receiver whose memory is already freed.
        Engine::Destroy(gone->gameObject());
        StepFrames(1);
    } else {
        Engine::DestroyImmediate(gone->gameObject());  // its memory lives until the frame ends
    }
    // Still true, since the second listener ran. The dead handler is neither called nor allowed to
    // stop the chain.
    EXPECT_TRUE(bus.InvokeTrigger(name, {}));
    EXPECT_THAT(calls, ElementsAre("stays"));
    EXPECT_EQ(bus.ListenerCount(RSEventType::eTriggerEvent, name), 1u) << "the dead handler is dropped";
    calls.clear();
    bus.InvokeTrigger(name, {});
    EXPECT_THAT(calls, ElementsAre("stays"));
}

INSTANTIATE_TEST_SUITE_P(Handlers, GoneReceiverTest,
                         ::testing::Values(GoneReceiverCase{"BoundMemberInTheFrame", true, false},
                                           GoneReceiverCase{"BoundMemberAfterTheFrame", true, true},
                                           GoneReceiverCase{"KeyedLambdaInTheFrame", false, false},
                                           GoneReceiverCase{"KeyedLambdaAfterTheFrame", false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Receivers that are not engine objects are not watched: they stay until removed.
TEST(EventHandlerTest, OnlyEngineObjectReceiversAreWatched) {
    std::vector<std::string> calls;
    Recorder plain{&calls, "plain"};
    int key = 0;
    const EventHandler bound = EventHandler::Bind(&plain, &Recorder::OnEvent);
    const EventHandler keyed(&key, "k", [&calls](const EventData&) { calls.push_back("keyed"); });
    EXPECT_FALSE(bound.ReceiverGone());
    EXPECT_FALSE(keyed.ReceiverGone());
    // Handlers can be called directly, without the dispatcher; the braces make an empty argument.
    bound({});
    keyed({});
    EXPECT_THAT(calls, ElementsAre("plain", "keyed"));

    Engine::Scene scene;
    auto* component = scene.CreateGameObject("c")->AddComponent<ForgetfulListener>();
    const EventHandler watched = EventHandler::Bind(component, &ForgetfulListener::OnPing);
    EXPECT_FALSE(watched.ReceiverGone());
    EXPECT_EQ(watched, EventHandler::Bind(component, &ForgetfulListener::OnPing)) << "identity is unchanged";
    // Destroys the component alone and steps no frame, so the handler must notice the loss at once
    // and not only when the frame ends.
    Engine::DestroyImmediate(component);
    EXPECT_TRUE(watched.ReceiverGone());
}

class EventDispatcherLogTest : public EventDispatcherTest {
protected:
    EventDispatcherLogTest() {
        // Keeps only lines with one of two beginnings, so other messages of the engine cannot
        // disturb the comparisons. Calling rfind with position 0 can match only at the start of
        // the line.
        listenerId = Engine::Log::AddListener([this](Engine::LogLevel, const std::string& line) {
            if (line.rfind("DispatchEvent", 0) == 0) logLines.push_back(line);
            if (line.rfind("handler ran", 0) == 0) logLines.push_back(line);
        });
    }
    // The log listener captures this object. A derived destructor runs before the members are
    // destroyed, so no line can arrive for a list that no longer exists.
    ~EventDispatcherLogTest() override { Engine::Log::RemoveListener(listenerId); }

    std::vector<std::string> logLines;
    int listenerId = 0;
};

TEST_F(EventDispatcherLogTest, EnableLogReportsEveryPublishAfterItsHandlers) {
    const std::string name = Name("Logged");
    const std::string silent = Name("LoggedSilent");
    int key = 0;
    // Writes its own log line so that its place relative to the dispatcher's line can be checked:
    // the report must come after the handlers, not before them.
    bus.AddListenerTrigger(name, EventHandler(&key, "h", [](const EventData&) { Engine::Log::Info("handler ran"); }));

    EventDispatcher::EnableLog = true;
    EXPECT_TRUE(bus.InvokeTrigger(name, {}));
    EXPECT_FALSE(bus.InvokeTrigger(silent, {}));
    EXPECT_THAT(logLines, ElementsAre("handler ran", "DispatchEvent Success:" + name, "DispatchEvent Failed:" + silent));
}

TEST_F(EventDispatcherLogTest, NothingIsLoggedWithEnableLogOffOrWhenAHandlerThrows) {
    const std::string name = Name("Quiet");
    const std::string thrower = Name("QuietThrow");
    int key = 0;
    bus.AddListenerTrigger(name, Keyed(&key, "h", "h"));
    bus.AddListenerTrigger(thrower, EventHandler(&key, "t", [](const EventData&) { throw std::runtime_error("x"); }));

    // Relies on every earlier test having switched the log off again, which the base fixture's
    // destructor does.
    ASSERT_FALSE(EventDispatcher::EnableLog);
    bus.InvokeTrigger(name, {});
    bus.InvokeTrigger(Name("QuietSilent"), {});
    EXPECT_THAT(logLines, IsEmpty());

    EventDispatcher::EnableLog = true;
    // The exception leaves before the report is written, so a publish that throws counts as
    // neither Success nor Failed in the log.
    EXPECT_THROW(bus.InvokeTrigger(thrower, {}), std::runtime_error);
    EXPECT_THAT(logLines, IsEmpty());
}

// The event argument box on its own.

TEST(EventDataTest, ValueTypesComeBackAsTheyWentIn) {
    EXPECT_EQ(EventData(42).Get<int>(), 42);
    EXPECT_EQ(EventData(0.25f).Get<float>(), 0.25f);
    EXPECT_EQ(EventData(true).Get<bool>(), true);
    EXPECT_EQ(EventData(Engine::Vector2(1.5f, -2.0f)).Get<Engine::Vector2>(), Engine::Vector2(1.5f, -2.0f));
    // A literal and a string_view are both held as std::string. Listeners therefore read text in
    // one way, and the argument does not depend on the publisher's buffer staying alive.
    EXPECT_EQ(EventData("FF0000FF").Get<std::string>(), "FF0000FF");
    EXPECT_EQ(EventData(std::string_view("7E7E7E")).Get<std::string>(), "7E7E7E");
    EXPECT_EQ(EventData(GameState::WinLVL).Get<GameState>(), GameState::WinLVL);
    EXPECT_EQ(EventData(VideoCallBack::Reward).Get<VideoCallBack>(), VideoCallBack::Reward);
    EXPECT_EQ(EventData(ItemTempType::Pen).Get<ItemTempType>(), ItemTempType::Pen);

    struct Custom {
        int a;
    };
    // A type known only to this test goes in through Of and comes back as itself, so an argument
    // is not limited to the types tried above.
    EXPECT_EQ(EventData::Of(Custom{5}).Get<Custom>().a, 5);
}

TEST(EventDataTest, HasAndIsEmptyNameTheHeldType) {
    const EventData empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.Has<int>());
    EXPECT_EQ(empty.TypeName(), "empty");

    const EventData text("abc");
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_TRUE(text.Has<std::string>());
    // The literal was turned into a std::string on the way in, so asking for the type as it was
    // written finds nothing.
    EXPECT_FALSE(text.Has<const char*>());
    // TryGet answers a wrong type with null where Get throws, so a listener can test an argument
    // without handling an exception.
    EXPECT_EQ(text.TryGet<int>(), nullptr);
    ASSERT_NE(text.TryGet<std::string>(), nullptr);
    EXPECT_EQ(*text.TryGet<std::string>(), "abc");

    // An enum value is its own type, not its number.
    const EventData state(GameState::Load);
    EXPECT_TRUE(state.Has<GameState>());
    EXPECT_FALSE(state.Has<int>());
}

TEST(EventDataTest, WrongOrMissingTypeThrowsAClearError) {
    struct Case {
        const char* label;
        EventData data;
        std::string heldName;
    };
    const std::vector<Case> cases = {
        {"float read as int", EventData(1.0f), "float"},
        {"enum read as int", EventData(GameState::Load), "Game::GameState"},
        {"text read as int", EventData("1"), "std::string"},
        {"empty read as int", EventData(), ""},
    };
    for (const Case& c : cases) {
        try {
            (void)c.data.Get<int>();
            // Records the failure and goes on with the next case, whereas FAIL would leave the
            // whole test.
            ADD_FAILURE() << c.label << ": no error";
        } catch (const EventDataTypeError& error) {
            EXPECT_EQ(error.WantedType(), "int") << c.label;
            // HasSubstr accepts any text when heldName is empty, so such a case is really decided
            // by the message check below, which looks for the word "empty".
            EXPECT_THAT(error.HeldType(), HasSubstr(c.heldName)) << c.label;
            const std::string message = error.what();
            EXPECT_THAT(message, HasSubstr("int")) << c.label;
            if (c.heldName.empty()) {
                EXPECT_THAT(message, HasSubstr("empty")) << c.label;
            } else {
                EXPECT_THAT(message, HasSubstr("holds " + c.heldName)) << c.label;
            }
        }
    }
    // It is a runtime_error, so generic handlers catch it too.
    EXPECT_THROW((void)EventData(true).Get<float>(), std::runtime_error);
}

// The catalogue and the shared enumerations are part of the game's contract.

TEST(EventNameListTest, EveryConstantReadsAsItsOwnName) {
    // The names are typed out again as literals, so changing the text of a constant fails here.
    // Listeners and publishers meet only through this text.
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {EventNameList::eEventNone, "eEventNone"},
        {EventNameList::Event_RefreshGameState, "Event_RefreshGameState"},
        {EventNameList::Event_StartGeneratorFlowObj, "Event_StartGeneratorFlowObj"},
        {EventNameList::Event_OnDrawingLine, "Event_OnDrawingLine"},
        {EventNameList::Event_StartTouch, "Event_StartTouch"},
        {EventNameList::Event_TouchPosition, "Event_TouchPosition"},
        {EventNameList::Event_EndTouch, "Event_EndTouch"},
        {EventNameList::Event_RotatePaint, "Event_RotatePaint"},
        {EventNameList::Event_OnShowPromptFinger, "Event_OnShowPromptFinger"},
        {EventNameList::OnViewVideo, "OnViewVideo"},
        {EventNameList::Event_RefreshLevelItem, "Event_RefreshLevelItem"},
        {EventNameList::Event_SelectItemID, "Event_SelectItemID"},
        {EventNameList::Event_SelectWaterColorChange, "Event_SelectWaterColorChange"},
        {EventNameList::Event_GoldChange, "Event_GoldChange"},
    };
    for (const auto& [constant, text] : cases) EXPECT_EQ(constant, text);

    // A set drops repeats, so equal sizes mean that the names are unique. Two constants with the
    // same text would share one chain on a channel.
    const std::set<std::string_view> all(EventNameList::All.begin(), EventNameList::All.end());
    EXPECT_EQ(all.size(), EventNameList::All.size()) << "names repeat";
    for (const auto& [constant, text] : cases) EXPECT_EQ(all.count(constant), 1u) << text << " missing from All";
}

TEST(GameTypesTest, EnumerationsHaveTheirFixedValues) {
    // Spelled out as numbers so that inserting or reordering an enumerator, which shifts those
    // after it, is noticed. The values need not be consecutive: ItemTempType goes from Pen at 2 to
    // Turntable at 4.
    const std::vector<std::pair<int, int>> cases = {
        {static_cast<int>(GameState::Unload), 0},      {static_cast<int>(GameState::Load), 1},
        {static_cast<int>(GameState::Start), 2},       {static_cast<int>(GameState::Flowing), 3},
        {static_cast<int>(GameState::End), 4},         {static_cast<int>(GameState::WinLVL), 5},
        {static_cast<int>(GameState::Pause), 6},       {static_cast<int>(ItemType::Diamon), 0},
        {static_cast<int>(ItemType::Gold), 1},         {static_cast<int>(ItemTempType::Flower), 0},
        {static_cast<int>(ItemTempType::Water), 1},    {static_cast<int>(ItemTempType::Pen), 2},
        {static_cast<int>(ItemTempType::Turntable), 4}, {static_cast<int>(VideoCallBack::Start), 0},
        {static_cast<int>(VideoCallBack::End), 1},     {static_cast<int>(VideoCallBack::Fail), 2},
        {static_cast<int>(VideoCallBack::Reward), 3},  {static_cast<int>(VideoCallBack::Close), 4},
        {static_cast<int>(RSEventType::eUIEvent), 0},  {static_cast<int>(RSEventType::eTriggerEvent), 1},
    };
    // The rows carry no label, so the message gives the index counted from 0, reading left to
    // right; case 12, for example, is ItemTempType::Turntable.
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

}  // namespace
}  // namespace Game

/*
 * Starts coroutines on a component in a test scene, steps the scene by hand and checks when each
 * routine resumes and when its locals are released. Host supplies the routines, which append what
 * they reach to its log, often with the frame number, and two of them hold a Guard that counts
 * their release in the same Host. A routine runs to its first wait inside StartCoroutine; later
 * progress needs StepFrames or scene.Step. The expected numbers count frames from the start of a
 * test, so adding a step early in one shifts the values after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Scene.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

using namespace Engine;

namespace {

// Counts how often its destructor runs: proves a routine's locals are released.
struct Guard {
    // Points into the Host that owns the routine, so that Host's memory must still be valid when
    // the routine's frame is destroyed.
    int* released;
    explicit Guard(int* r) : released(r) {}
    ~Guard() { ++*released; }
};

class Host : public Component {
public:
    std::vector<std::string> log;
    int released = 0;
    bool flag = false;

    Coroutine Seconds() {
        log.push_back("begin@" + std::to_string(Time::frameCount));
        co_await WaitForSeconds(0.1f);
        log.push_back("after0.1@" + std::to_string(Time::frameCount));
    }
    Coroutine Frames() {
        log.push_back("f0");
        co_await NextFrame();
        log.push_back("f1@" + std::to_string(Time::frameCount));
        co_await NextFrame();
        log.push_back("f2@" + std::to_string(Time::frameCount));
    }
    Coroutine Fixed() {
        co_await WaitForFixedUpdate();
        // The suffix tells a resume during the physics step from one in the ordinary part of the
        // same frame, which the frame number alone could not.
        log.push_back("fixed@" + std::to_string(Time::frameCount) + (Time::inFixedTimeStep ? ":in" : ":out"));
    }
    Coroutine Condition() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("cond@" + std::to_string(Time::frameCount));
    }
    Coroutine Child() {
        co_await NextFrame();
        co_await NextFrame();
        log.push_back("child done");
    }
    Coroutine Parent() {
        log.push_back("parent start");
        // The child finishes after two frame waits, and the parent goes on in that same frame, so
        // the log reads "parent resumed@2" and not 3.
        co_await Child();
        log.push_back("parent resumed@" + std::to_string(Time::frameCount));
    }
    Coroutine Forever() {
        Guard g(&released);
        // Has no exit of its own, so its Guard is released only when something outside destroys
        // the routine.
        for (;;) co_await NextFrame();
    }
    Coroutine Immediate() {
        log.push_back("immediate");
        co_return;
    }
    Coroutine Failing() {
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
    Coroutine DeactivateSelf() {
        Guard g(&released);
        co_await NextFrame();
        gameObject()->SetActive(false);  // kills this very routine while it runs
        log.push_back("after deactivate");  // still runs: the routine ends at its next wait
        co_await NextFrame();
        log.push_back("never");
    }
};

class Routines : public TestSupport::SceneFixture {
protected:
    // Initialised after the base class, whose scene receives the new object.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(Routines, SecondsFramesFixedStepsAndConditions) {
    host->StartCoroutine(host->Seconds());
    StepFrames(5);  // 0.083 s
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin@0"}));
    StepFrames(1);  // 0.1 s reached on frame 6
    EXPECT_EQ(host->log.back(), "after0.1@6");

    host->log.clear();
    host->StartCoroutine(host->Frames());
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0"})) << "a routine runs to its first wait at once";
    StepFrames(2);
    // The frame count carries on from the first part: six frames are done, so the two waits end on
    // 7 and 8, and the condition below, after three idle frames, on 12.
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0", "f1@7", "f2@8"}));

    host->log.clear();
    host->StartCoroutine(host->Condition());
    StepFrames(3);
    EXPECT_TRUE(host->log.empty());
    host->flag = true;
    StepFrames(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"cond@12"}));
}

TEST_F(Routines, FixedStepWaitResumesInsideTheNextPhysicsStep) {
    host->StartCoroutine(host->Fixed());
    scene.Step(0.01f);  // no fixed step due yet
    EXPECT_TRUE(host->log.empty());
    scene.Step(0.01f);  // 0.02 s: the first step
    EXPECT_EQ(host->log, (std::vector<std::string>{"fixed@2:in"}));
}

TEST_F(Routines, WaitingForAnotherRoutine) {
    host->StartCoroutine(host->Parent());
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent start"}));
    StepFrames(2);
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent start", "child done", "parent resumed@2"}));

    // Awaiting a routine handle, and a routine that finishes at once.
    host->log.clear();
    // Immediate has no wait, so it is finished before StartCoroutine returns and the handle never
    // shows it running.
    CoroutineHandle done = host->StartCoroutine(host->Immediate());
    EXPECT_FALSE(done.IsRunning());
    EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

TEST_F(Routines, StopCoroutineAndStopAllReleaseTheRoutine) {
    CoroutineHandle h = host->StartCoroutine(host->Forever());
    host->StartCoroutine(host->Forever());
    StepFrames(3);
    EXPECT_EQ(host->released, 0);
    host->StopCoroutine(h);
    EXPECT_FALSE(h.IsRunning());
    // Checked without stepping a frame: stopping destroys the routine's locals at once, and only
    // those of the routine named by the handle.
    EXPECT_EQ(host->released, 1);
    host->StopAllCoroutines();
    EXPECT_EQ(host->released, 2);
    EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

TEST_F(Routines, DeactivationAndDestructionEndRoutinesForGood) {
    host->StartCoroutine(host->Forever());
    host->gameObject()->SetActive(false);
    EXPECT_EQ(host->released, 1);
    host->gameObject()->SetActive(true);
    StepFrames(2);
    EXPECT_EQ(host->released, 1) << "reactivation does not revive a routine";

    int released = 0;
    {
        Host* other = GameObject::Create("other")->AddComponent<Host>();
        other->StartCoroutine(other->Forever());
        DestroyImmediate(other->gameObject());
        released = other->released;  // memory stays valid until the frame ends
    }
    EXPECT_EQ(released, 1);
    StepFrames(1);
    EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    host->StartCoroutine(host->DeactivateSelf());
    // One frame more than the two waits need, so "never" would be in the log if the second wait
    // had resumed.
    StepFrames(3);
    EXPECT_EQ(host->log, (std::vector<std::string>{"after deactivate"}));
    EXPECT_EQ(host->released, 1);
}

TEST_F(Routines, StartOnInactiveObjectIsRefusedAndFailuresAreLogged) {
    TestSupport::LogCatcher log;
    host->gameObject()->SetActive(false);
    CoroutineHandle h = host->StartCoroutine(host->Frames());
    EXPECT_FALSE(h.IsRunning());
    // Frames logs "f0" before its first wait, so an empty log proves that its body was not
    // entered.
    EXPECT_TRUE(host->log.empty());
    EXPECT_TRUE(log.Contains("Routine not started"));

    host->gameObject()->SetActive(true);
    // Announced before the routine throws. The second of the two frames below would show a
    // repeated report, since exactly one line is expected.
    TestSupport::ExpectErrorLines("A routine stopped with an error: routine broke", 1);
    host->StartCoroutine(host->Failing());
    StepFrames(2);
    EXPECT_TRUE(log.Contains("routine broke"));
    EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

}  // namespace

// The emitter and the judge: the spawning schedule, cup counting, the count-down and its
// pause on every entry, the final count (in the play view or here), the verdicts, and
// clearing an attempt while it pours.
#include "game/liquid/FlowObjectGenerator.h"

#include <gtest/gtest.h>

#include <functional>

#include "LiquidFixture.h"
#include "engine/Template.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace Game;
using Engine::Vector2;
using LIFESTATE = FlowObject::LIFESTATE;

// Drives a real generator one frame at a time and plays the other half of the game-state loop. The
// generator reads the state through the gameState hook and announces a verdict as
// Event_RefreshGameState; the controller handler stores that verdict in `state`, so the next read
// is no longer Flowing and the judge stays quiet. Most tests call ChangeFlowState by hand instead
// of waiting for physics, which makes the order of entries and exits exact.
class FlowObjectGeneratorTest : public LiquidTests::LiquidFixture {
protected:
    FlowObjectGeneratorTest() {
        generator = scene.CreateGameObject("FlowObjectGenerator")->AddComponent<FlowObjectGenerator>();
        particles = scene.CreateGameObject("Particles")->transform();
        generator->particlesParent = particles;
        Wall("ground", {0, -6}, {30, 0.5f});  // where stray particles come to rest
        // A small flow controller: the state follows what is asked for.
        LiquidHooks::Instance().gameState = [this] { return state; };
        EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_RefreshGameState, controller);
    }
    // The dispatcher is a singleton that outlives the fixture, and the handler's lambda writes
    // through `this`. It has to be taken off here, while the members still exist, or a later
    // test's event would write into a dead object.
    ~FlowObjectGeneratorTest() override {
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_RefreshGameState, controller);
    }

    // An emission point high above everything, so nothing poured reaches a cup by itself.
    FlowEmissionInfo Point(int spawnNum, int waitTime, Vector2 at = {-4, 4}) {
        Engine::GameObject* spout = scene.CreateGameObject("spout");
        spout->transform()->SetPosition(at);
        Engine::GameObject* point = scene.CreateGameObject("point", spout->transform());
        FlowEmissionInfo info;
        info.spawnNum = spawnNum;
        info.waitTime = waitTime;
        info.emissPoint = point->transform();
        return info;
    }
    // The state must be Flowing before anything enters a cup, because the judge ignores every
    // check in another state.
    void Start(const FlowEmissionInfo& main, std::vector<FlowEmissionInfo> more, std::vector<Engine::Ref<ObsCup>> cups) {
        state = GameState::Flowing;
        generator->StartGenerator(main, more, cups);
    }
    // Frames until every point has poured everything; returns the time of the last spawn.
    float PourAll() {
        // Starting from the current time means a pour that spawns nothing returns the moment of
        // the call.
        float last = Engine::Time::time;
        // The guard turns a generator that never finishes into a failed expectation instead of a
        // hung run. The loop ends one frame after the last spawn, since the end of the pour is
        // only noticed by a frame that begins with everything poured. That is why the spawn time
        // is returned and not the current time.
        for (int guard = 0; guard < 10000 && generator->IsCanGeneratoring(); ++guard) {
            const int before = generator->ParticleCount();
            Frame();
            if (generator->ParticleCount() != before) last = Engine::Time::time;
        }
        return last;
    }
    // The index must be below ParticleCount(), so a test has to run enough frames first: with one
    // particle a frame, Flow(2) needs three.
    FlowObject* Flow(int index) const { return generator->AllFlows()[static_cast<std::size_t>(index)].first.Get(); }
    // Reports the entry straight to the generator with the cup's own area, wherever the particle
    // really is.
    void Enter(int particle, ObsCup* cup) { generator->ChangeFlowState(Flow(particle), LIFESTATE::ENTER, AreaOf(cup)); }
    void Leave(int particle, ObsCup* cup) { generator->ChangeFlowState(Flow(particle), LIFESTATE::OUT, AreaOf(cup)); }
    // Runs frames until the recorder sees a verdict or `seconds` pass; returns its time.
    float UntilVerdict(float seconds) {
        // Returns at once, without running a frame, if a verdict is already recorded. The time
        // comes from the latest state event, and -1 stands for no verdict, so callers check for a
        // positive value before doing arithmetic with it.
        const float until = Engine::Time::time + seconds;
        while (Engine::Time::time < until && Verdicts().empty()) Frame();
        return Verdicts().empty() ? -1 : recorder.Of(EventNameList::Event_RefreshGameState).back().time;
    }
    // Keeps only wins and failures, in the order they were sent, so a test can compare the whole
    // list and catch a second verdict as well as a wrong one.
    std::vector<GameState> Verdicts() const {
        std::vector<GameState> verdicts;
        for (GameState s : recorder.States()) {
            if (s == GameState::WinLVL || s == GameState::End) verdicts.push_back(s);
        }
        return verdicts;
    }

    FlowObjectGenerator* generator = nullptr;
    Engine::Transform* particles = nullptr;
    // Anything but Flowing will do here: the judge must stay silent until Start() is called.
    GameState state = GameState::Start;
    // Built by its initialiser before the constructor body runs, which is where it is registered.
    EventHandler controller{this, "controller", [this](const EventData& data) { state = data.Get<GameState>(); }};
    LiquidTests::EventRecorder recorder;
};

// ---- spawning ----

TEST_F(FlowObjectGeneratorTest, StartTakesEveryPointAndTheLargestWait) {
    FlowEmissionInfo main = Point(5, 4);
    // A leftover count from an earlier attempt. Starting must set it back to 0, or this point
    // would pour only 2 of its 5 particles.
    main.SetSpawnedNum(3);
    Start(main, {Point(5, 7), Point(5, 2)}, {});
    EXPECT_TRUE(generator->IsCanGeneratoring());
    ASSERT_EQ(generator->EmissDatas().size(), 3u);
    for (const auto& e : generator->EmissDatas()) EXPECT_EQ(e.SpawnedNum(), 0);
    // The largest of 4, 7 and 2. The main point is not the one that decides, so taking its wait
    // alone would fail here.
    EXPECT_EQ(generator->WaitTime(), 7);
    EXPECT_EQ(generator->WaitOutTime(), 7);
}

TEST_F(FlowObjectGeneratorTest, DefaultsPourOneParticleAFrameAtTheSpout) {
    FlowEmissionInfo info = Point(50, 10, {1, 3});
    Start(info, {}, {});
    Frame();
    ASSERT_EQ(generator->ParticleCount(), 1);
    // Only the spawning frame has run, so position and velocity still hold their starting values:
    // at the spout, moving down at 1.5.
    FlowObject* first = Flow(0);
    EXPECT_EQ(first->transform()->Parent(), particles);
    EXPECT_NEAR(first->transform()->Position().x, 1, 1e-4f);
    EXPECT_NEAR(first->transform()->Position().y, 3, 1e-4f);
    EXPECT_EQ(first->currentState, FlowObject::STATES::WATER);
    EXPECT_FLOAT_EQ(first->GetComponent<Engine::Rigidbody2D>()->Velocity().y, -1.5f);
    EXPECT_EQ(generator->EmissDatas()[0].SpawnedNum(), 1);
    Frames(48);
    EXPECT_EQ(generator->ParticleCount(), 49);
    EXPECT_TRUE(generator->IsCanGeneratoring());
    Frame();
    EXPECT_EQ(generator->ParticleCount(), 50);
    EXPECT_TRUE(generator->IsCanGeneratoring()) << "done is seen when a frame begins with everything poured";
    EXPECT_FALSE(generator->IsCountingDown());
    // Frame 51 finds all 50 particles poured, spawns nothing, ends the pour and starts the
    // count-down in the same step.
    Frame();
    EXPECT_FALSE(generator->IsCanGeneratoring());
    EXPECT_TRUE(generator->IsCountingDown());
    EXPECT_EQ(generator->ParticleCount(), 50);
}

struct ScheduleCase {
    const char* name;
    int spawnNum;
    // Equal bounds make the burst size fixed, which is what lets a case name an exact total.
    int minNumPer, maxNumPer;
    float interval;
    int frames;
    int expected;  // particles after `frames` frames
};

class ScheduleTest : public FlowObjectGeneratorTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(ScheduleTest, BurstsFollowTheIntervalAndStopAtTheCount) {
    FlowEmissionInfo info = Point(GetParam().spawnNum, 10);
    info.minNumPer = GetParam().minNumPer;
    info.maxNumPer = GetParam().maxNumPer;
    info.spawn_interval = GetParam().interval;
    Start(info, {}, {});
    Frames(GetParam().frames);
    EXPECT_EQ(generator->ParticleCount(), GetParam().expected);
}

// In the slow case 0.06 s is 3.6 frames, rounded up to 4 because spawning happens only on frames.
// Particles come on frames 1, 5 and 9, so nine frames give 3.
INSTANTIATE_TEST_SUITE_P(Points, ScheduleTest,
                         ::testing::Values(
                             // Three a burst, the last burst cut at the count: 3, 3, 3, 1.
                             ScheduleCase{"ThreeABurst", 10, 3, 3, 0.015f, 4, 10},
                             ScheduleCase{"ThreeABurstEarly", 10, 3, 3, 0.015f, 2, 6},
                             // 0.06 s apart at 60 frames a second: every fourth frame.
                             ScheduleCase{"SlowInterval", 50, 1, 1, 0.06f, 9, 3},
                             ScheduleCase{"NothingToPour", 0, 1, 1, 0.015f, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowObjectGeneratorTest, ARandomBurstStaysInItsRange) {
    FlowEmissionInfo info = Point(200, 10);
    info.minNumPer = 1;
    info.maxNumPer = 3;
    Start(info, {}, {});
    int previous = 0;
    // At most 30 × 3 = 90 of the 200 particles are poured, so the count never cuts a burst short
    // and the lower bound of 1 holds on every frame.
    for (int i = 0; i < 30; ++i) {
        Frame();
        const int burst = generator->ParticleCount() - previous;
        EXPECT_GE(burst, 1);
        EXPECT_LE(burst, 3);
        previous = generator->ParticleCount();
    }
}

TEST_F(FlowObjectGeneratorTest, SeveralPointsPourTheirOwnKinds) {
    FlowEmissionInfo water = Point(3, 1, {-2, 4});
    FlowEmissionInfo gas = Point(2, 1, {2, 4});
    gas.particlesState = FlowObject::STATES::GAS;
    Start(water, {gas}, {});
    PourAll();
    ASSERT_EQ(generator->ParticleCount(), 5);
    int gases = 0;
    for (const auto& [flow, object] : generator->AllFlows()) {
        if (flow->currentState == FlowObject::STATES::GAS) {
            ++gases;
            // Gas must not fall, so its gravity scale is 0; the kind is set per point and must not
            // leak into the water from the main point.
            EXPECT_FLOAT_EQ(flow->GetComponent<Engine::Rigidbody2D>()->GravityScale(), 0);
        }
    }
    EXPECT_EQ(gases, 2);
}

// ---- counting ----

TEST_F(FlowObjectGeneratorTest, LeavingAndEnteringAgainCountsOnceAtATime) {
    ObsCup* cup = Cup({0, -3}, 10);
    Start(Point(3, 10), {}, {cup});
    Frames(3);
    Enter(0, cup);
    Enter(0, cup);
    EXPECT_EQ(cup->EnterNum(), 1);
    EXPECT_EQ(Flow(0)->life, LIFESTATE::ENTER);
    Leave(0, cup);
    EXPECT_EQ(cup->EnterNum(), 0);
    EXPECT_EQ(generator->OutNum(), 1);
    Leave(0, cup);
    EXPECT_EQ(generator->OutNum(), 1) << "an exit is counted once";
    Enter(0, cup);
    EXPECT_EQ(cup->EnterNum(), 1);
    Leave(1, cup);  // never inside: counted as an exit, not taken off the cup
    EXPECT_EQ(cup->EnterNum(), 1);
    EXPECT_EQ(generator->OutNum(), 2);
    // Going back to GOING takes the particle off the cup, 1 to 0, but is not an exit, so OutNum
    // stays at 2.
    generator->ChangeFlowState(Flow(0), LIFESTATE::GOING, AreaOf(cup));
    EXPECT_EQ(cup->EnterNum(), 0);
    EXPECT_EQ(Flow(0)->life, LIFESTATE::GOING);
    EXPECT_EQ(generator->OutNum(), 2);
}

TEST_F(FlowObjectGeneratorTest, AZoneThatBelongsToNoCupCountsNothing) {
    // The cup needs a single particle, so an entry wrongly credited to it would show up at once as
    // a win.
    ObsCup* cup = Cup({0, -3}, 1);
    Engine::GameObject* stray = Wall("area", {3, -3}, {1, 1});
    Start(Point(2, 10), {}, {cup});
    Frames(2);
    generator->ChangeFlowState(Flow(0), LIFESTATE::ENTER, stray->GetComponent<Engine::Collider2D>());
    EXPECT_EQ(Flow(0)->life, LIFESTATE::GOING);
    EXPECT_TRUE(Verdicts().empty());
}

// ---- verdicts ----

TEST_F(FlowObjectGeneratorTest, TwoCupsAreWonTheMomentBothAreReached) {
    ObsCup* big = Cup({-1.5f, -3}, 20);
    ObsCup* small = Cup({1.5f, -3}, 10);
    Start(Point(60, 10), {}, {big, small});
    // 35 of 60 particles exist by now: enough for the indices up to 30 used below, with the pour
    // still running when the win comes.
    Frames(35);
    for (int i = 0; i < 20; ++i) Enter(i, big);
    EXPECT_TRUE(Verdicts().empty()) << "the first cup full is not enough";
    for (int i = 20; i < 29; ++i) Enter(i, small);
    EXPECT_TRUE(Verdicts().empty());
    Enter(29, small);
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GameState::WinLVL});
    EXPECT_TRUE(generator->IsCanGeneratoring()) << "won while still pouring";
    EXPECT_FALSE(generator->IsSoundPlaying()) << "the win ends the routines";
    Enter(30, small);
    EXPECT_EQ(Verdicts().size(), 1u) << "the judge acts only while flowing";
    PourAll();
    // Longer than the 10 s wait plus the 3 s final count, so a second verdict would have had time
    // to appear.
    Seconds(14);
    EXPECT_EQ(Verdicts().size(), 1u) << "the count-down after the pour judges nothing";
}

struct LeaveCase {
    const char* name;
    bool leaveBeforeTheLastEntry;
    GameState verdict;
};

class FullCupTest : public FlowObjectGeneratorTest, public ::testing::WithParamInterface<LeaveCase> {};

// The first cup needs 2 and the second 1. If particle 1 leaves, the first cup drops back to 1 of
// 2, so filling the second no longer wins, and the final check finds a cup short and gives End.
// Having been full once is not enough.
TEST_P(FullCupTest, AParticleLeavingAFullCupCanTurnAWinIntoAFailure) {
    ObsCup* first = Cup({-1.5f, -3}, 2);
    ObsCup* second = Cup({1.5f, -3}, 1);
    Start(Point(3, 0), {}, {first, second});
    Frames(3);
    Enter(0, first);
    Enter(1, first);
    EXPECT_TRUE(first->isSucceed);
    if (GetParam().leaveBeforeTheLastEntry) Leave(1, first);
    Enter(2, second);
    if (GetParam().leaveBeforeTheLastEntry) {
        EXPECT_TRUE(Verdicts().empty()) << "no verdict before the final check";
        UntilVerdict(10);
    }
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GetParam().verdict});
}

INSTANTIATE_TEST_SUITE_P(Cups, FullCupTest,
                         ::testing::Values(LeaveCase{"Stays", false, GameState::WinLVL},
                                           LeaveCase{"Leaves", true, GameState::End}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowObjectGeneratorTest, LeavingDuringThePourOnlyLowersTheCount) {
    ObsCup* cup = Cup({0, -3}, 3);
    Start(Point(10, 10), {}, {cup});
    Frames(3);
    Enter(0, cup);
    Enter(1, cup);
    Leave(1, cup);
    EXPECT_EQ(cup->EnterNum(), 1);
    EXPECT_TRUE(generator->IsCanGeneratoring());
    EXPECT_TRUE(Verdicts().empty());
}

TEST_F(FlowObjectGeneratorTest, TheFinalCheckComesWaitTimePlusThreeSecondsAfterTheLastParticle) {
    ObsCup* cup = Cup({0, -3}, 5);
    Start(Point(20, 10), {}, {cup});
    const float lastSpawn = PourAll();
    const float verdict = UntilVerdict(20);
    ASSERT_GT(verdict, 0);
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GameState::End});
    // 10 s of count-down and the 3 s final count, each second ending at the first frame after it.
    EXPECT_GE(verdict - lastSpawn, 13.0f);
    // Each of the 13 counted seconds can overrun by up to a frame, and two more frames are left as
    // slack.
    EXPECT_LE(verdict - lastSpawn, 13.0f + 15 * Dt);
}

TEST_F(FlowObjectGeneratorTest, AWaitTimeOfZeroStartsTheFinalCountRightAfterThePour) {
    float askedAt = -1;
    std::function<void()> finalCallBack;
    LiquidHooks::Instance().showOutTime = [&](std::function<void()> callBack) {
        askedAt = Engine::Time::time;
        finalCallBack = std::move(callBack);
        // Returning true tells the generator that the play view has taken over the final count. It
        // then waits for the callback and does not run its own three seconds.
        return true;
    };
    ObsCup* cup = Cup({0, -3}, 5);
    Start(Point(4, 0), {}, {cup});
    const float lastSpawn = PourAll();
    EXPECT_EQ(generator->WaitTime(), 0);
    ASSERT_GE(askedAt, 0) << "the play view is asked at once";
    EXPECT_LE(askedAt - lastSpawn, Dt * 1.5f);
    EXPECT_TRUE(generator->IsFinalCount());
    EXPECT_TRUE(Verdicts().empty()) << "the play view's count runs first";
    // Stands in for the play view finishing its count; only this call leads to the verdict.
    finalCallBack();
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GameState::End});
}

TEST_F(FlowObjectGeneratorTest, WithoutAPlayViewTheFinalCountRunsHere) {
    ObsCup* cup = Cup({0, -3}, 5);
    Start(Point(2, 0), {}, {cup});
    const float lastSpawn = PourAll();
    const float verdict = UntilVerdict(10);
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GameState::End});
    EXPECT_GE(verdict - lastSpawn, 3.0f);
    EXPECT_LE(verdict - lastSpawn, 3.0f + 6 * Dt);
}

// With no cup to fall short, the check passes. Nothing can enter either, so the win has to wait
// for the final check, about 1 + 3 seconds after the pour.
TEST_F(FlowObjectGeneratorTest, AMapWithoutCupsIsWonAtTheFinalCheck) {
    Start(Point(2, 1), {}, {});
    PourAll();
    UntilVerdict(10);
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GameState::WinLVL});
}

TEST_F(FlowObjectGeneratorTest, ACupDestroyedDuringTheAttemptIsIgnored) {
    ObsCup* kept = Cup({-1.5f, -3}, 1);
    ObsCup* lost = Cup({1.5f, -3}, 50);
    Start(Point(3, 10), {}, {kept, lost});
    Frames(2);
    // The lost cup needs 50 particles and only 3 are poured, so a win is possible only if the dead
    // reference is skipped. The `lost` pointer must not be used after this line.
    Engine::DestroyImmediate(lost->gameObject());
    Enter(0, kept);
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GameState::WinLVL});
}

TEST_F(FlowObjectGeneratorTest, TheJudgeIsSilentOutsideFlowing) {
    ObsCup* cup = Cup({0, -3}, 1);
    Start(Point(2, 0), {}, {cup});
    Frames(2);
    state = GameState::Start;
    Enter(0, cup);
    EXPECT_TRUE(Verdicts().empty());
    // Even a direct request for a check is ignored while the state is not Flowing.
    generator->CheckResult(true);
    EXPECT_TRUE(Verdicts().empty());
}

TEST_F(FlowObjectGeneratorTest, WithoutAFlowControllerItJudgesItsOwnAttemptOnce) {
    // Without the hook there is no outside state to leave Flowing after the win, so the generator
    // itself has to remember that it has judged. The second entry and the explicit check both try
    // to draw another verdict.
    LiquidHooks::Instance().gameState = nullptr;
    ObsCup* cup = Cup({0, -3}, 1);
    generator->StartGenerator(Point(3, 10), {}, {cup});
    Frames(2);
    Enter(0, cup);
    Enter(1, cup);
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GameState::WinLVL});
    generator->CheckResult(true);
    EXPECT_EQ(Verdicts().size(), 1u);
}

// ---- the count-down's pause ----

TEST_F(FlowObjectGeneratorTest, EveryEntryStartsTheCurrentSecondAgainAfterAPause) {
    float askedAt = -1;
    LiquidHooks::Instance().showOutTime = [&](std::function<void()>) {
        askedAt = Engine::Time::time;
        return true;
    };
    ObsCup* cup = Cup({0, -3}, 100);
    Start(Point(3, 2), {}, {cup});
    PourAll();
    Frame();
    ASSERT_TRUE(generator->IsCountingDown());
    const float countDownStart = Engine::Time::time;
    Seconds(0.5f);
    Enter(0, cup);
    const float entry = Engine::Time::time;
    EXPECT_FALSE(generator->IsCountingDown());
    EXPECT_TRUE(generator->IsPaused());
    EXPECT_EQ(generator->WaitOutTime(), 2) << "the half second counted is thrown away";
    Enter(0, cup);  // already inside: no second pause
    Seconds(0.15f);
    EXPECT_TRUE(generator->IsCountingDown());
    while (askedAt < 0 && Engine::Time::time < countDownStart + 10) Frame();
    ASSERT_GT(askedAt, 0);
    // The pause is about 0.1 s and the full 2 s follow it. Had the half second already counted
    // been kept, the final count would be asked for after about 1.6 s.
    EXPECT_GE(askedAt - entry, 2.1f);
    EXPECT_LE(askedAt - entry, 2.1f + 5 * Dt);

    // Entries during the final count hold nothing back.
    Enter(1, cup);
    EXPECT_FALSE(generator->IsPaused());
    EXPECT_FALSE(generator->IsCountingDown());
}

// ---- clearing ----

TEST_F(FlowObjectGeneratorTest, RestartingDuringThePourClearsEverythingAndTheNextAttemptPoursWithSound) {
    std::function<void()> staleCallBack;
    LiquidHooks::Instance().showOutTime = [&](std::function<void()> callBack) {
        staleCallBack = std::move(callBack);
        return true;
    };
    ObsCup* cup = Cup({0, -3}, 1);
    Start(Point(4, 0), {}, {cup});
    PourAll();
    Frame();
    ASSERT_TRUE(staleCallBack) << "the first attempt reached its final count";
    generator->ClearAll();

    // The same cup and generator are used again, so any particle, count or routine left by the
    // first attempt would disturb the numbers below.
    Start(Point(30, 10), {}, {cup});
    Frames(5);
    EXPECT_TRUE(generator->IsSoundPlaying()) << "the pouring sound starts with the first particle";
    EXPECT_EQ(generator->ParticleCount(), 5);
    generator->ClearAll();
    EXPECT_FALSE(generator->IsCanGeneratoring());
    EXPECT_FALSE(generator->IsSoundPlaying());
    EXPECT_EQ(generator->WaitTime(), 0);
    EXPECT_EQ(generator->WaitOutTime(), 0);
    EXPECT_EQ(generator->OutNum(), 0);
    EXPECT_TRUE(generator->AllFlows().empty());
    // The list is empty at once, but the objects are looked for only after another frame has run.
    Frame();
    EXPECT_TRUE(scene.FindObjectsOfType<FlowObject>().empty()) << "every particle is destroyed";

    Start(Point(30, 10), {}, {cup});
    EXPECT_EQ(generator->WaitOutTime(), 10);
    Frame();
    EXPECT_TRUE(generator->IsSoundPlaying());
    EXPECT_EQ(generator->ParticleCount(), 1);
    // The state is Flowing and the cup is still empty, so a callback that judged would send End.
    // An empty list shows that it is tied to its own attempt.
    staleCallBack();  // the first attempt's final count must not judge this one
    EXPECT_TRUE(Verdicts().empty());
}

// ---- a real pour ----

TEST_F(FlowObjectGeneratorTest, ParticlesPouredIntoACupAreCountedAndWinTheLevel) {
    ObsCup* cup = Cup({0, -2}, 12, 1.6f, 1.2f);
    FlowEmissionInfo info = Point(30, 10, {0, 0});
    Start(info, {}, {cup});
    // The final check cannot come before 10 + 3 seconds, so a verdict within 8 s must come from
    // the cup filling up.
    const float verdict = UntilVerdict(8);
    ASSERT_GT(verdict, 0);
    EXPECT_EQ(Verdicts(), std::vector<GameState>{GameState::WinLVL});
    EXPECT_GE(cup->EnterNum(), 12);
    EXPECT_TRUE(cup->isSucceed);
    int inside = 0;
    // Counts again from the particles' own states. With a single cup the two totals must agree,
    // which catches an entry or exit that changed one and not the other.
    for (const auto& [flow, object] : generator->AllFlows()) inside += flow && flow->life == LIFESTATE::ENTER ? 1 : 0;
    EXPECT_EQ(inside, cup->EnterNum());
}

}  // namespace

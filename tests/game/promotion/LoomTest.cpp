// The main-thread dispatcher: actions posted from worker threads run on the main thread
// at the next frame, in posting order per thread; what an action posts waits for the
// following frame; no action runs while the queue is locked; the "Loom" object and its
// lifetime.
#include "game/promotion/Loom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "game/core/GameContext.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

namespace {

using Game::Loom;

class LoomTest : public TestSupport::SceneFixture {
protected:
    void SetUp() override { Loom::Init(); }
};

TEST_F(LoomTest, InitMakesOneSurvivingLoomObject) {
    Loom::Init();
    Loom::Init();
    Engine::GameObject* holder = scene.Find("Loom");
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->SurvivesSceneChange());
    EXPECT_EQ(scene.FindObjectsOfType<Loom>().size(), 1u);
    scene.UnloadAll();
    StepFrames(1);
    EXPECT_NE(scene.Find("Loom"), nullptr) << "kept over a scene change";

    // A second one, added by hand, goes at once; the actions still run once each.
    Engine::GameObject* other = scene.CreateGameObject("Other");
    other->AddComponent<Loom>();
    StepFrames(1);
    EXPECT_EQ(scene.FindObjectsOfType<Loom>().size(), 1u);
    EXPECT_EQ(scene.Find("Other"), nullptr);
    int runs = 0;
    Loom::ExecuteOnMainThread([&runs] { ++runs; });
    StepFrames(2);
    EXPECT_EQ(runs, 1);
}

TEST(LoomWithoutInit, PostedActionsWaitForTheDispatcher) {
    Engine::Scene scene;
    Engine::Scene::SetActive(&scene);
    bool ran = false;
    Loom::ExecuteOnMainThread([&ran] { ran = true; });
    scene.Step(1.0f / 60.0f);
    EXPECT_FALSE(ran) << "no Loom object, nobody drains";
    Loom::Init();
    scene.Step(1.0f / 60.0f);
    EXPECT_TRUE(ran);
    Engine::Scene::SetActive(nullptr);
}

TEST_F(LoomTest, DestroyingTheComponentTakesItsObjectAndInitMakesANewOne) {
    Loom* first = Loom::Instance();
    Engine::Destroy(first);
    StepFrames(2);
    EXPECT_EQ(scene.Find("Loom"), nullptr) << "the object went with its component";
    EXPECT_TRUE(scene.FindObjectsOfType<Loom>().empty());

    Loom::Init();
    ASSERT_NE(scene.Find("Loom"), nullptr);
    bool ran = false;
    Loom::ExecuteOnMainThread([&ran] { ran = true; });
    StepFrames(1);
    EXPECT_TRUE(ran) << "the new dispatcher drains the same queue";
}

TEST_F(LoomTest, WorkerActionsRunOnTheMainThreadAtTheNextFrameInPostingOrder) {
    constexpr int threads = 4;
    constexpr int perThread = 200;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;  // (thread, sequence), written on the main thread only
    std::atomic<int> offMainThread{0};

    std::vector<std::thread> workers;
    auto queue = Loom::MainThreadQueue();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t, queue] {
            for (int i = 0; i < perThread; ++i) {
                auto action = [&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                    ran.emplace_back(t, i);
                };
                // Half through the static entry, half through a kept handle.
                if (t % 2 == 0)
                    Loom::ExecuteOnMainThread(action);
                else
                    queue->Post(action);
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before a frame";

    StepFrames(1);
    EXPECT_EQ(offMainThread.load(), 0);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(threads * perThread)) << "all ran in the one frame";
    std::map<int, int> next;
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        next[t] = i + 1;
    }
    StepFrames(1);
    EXPECT_EQ(ran.size(), static_cast<std::size_t>(threads * perThread)) << "each action runs once";
}

TEST_F(LoomTest, ActionsOfOneFrameRunInPostingOrderAndEmptyOnesAreSkipped) {
    std::vector<int> ran;
    Loom::ExecuteOnMainThread([&] { ran.push_back(1); });
    Loom::ExecuteOnMainThread(Loom::Action{});
    Loom::ExecuteOnMainThread([&] { ran.push_back(2); });
    Loom::MainThreadQueue()->Post(nullptr);
    Loom::ExecuteOnMainThread([&] { ran.push_back(3); });
    StepFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Loom::MainThreadQueue()->Empty());
}

TEST_F(LoomTest, AnActionPostingAnotherRunsItNextFrame) {
    std::vector<std::pair<int, long long>> ran;  // (action, frame)
    long long frame = 0;
    Loom::ExecuteOnMainThread([&] {
        ran.emplace_back(1, frame);
        Loom::ExecuteOnMainThread([&] {
            ran.emplace_back(2, frame);
            Loom::ExecuteOnMainThread([&] { ran.emplace_back(3, frame); });
        });
    });
    for (frame = 1; frame <= 4; ++frame) StepFrames(1);
    EXPECT_EQ(ran, (std::vector<std::pair<int, long long>>{{1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(LoomTest, NoActionRunsUnderTheQueueLock) {
    // A worker posts while an action waits for it, with a time limit: if the action ran
    // with the queue locked, the worker could not post until the action gave up.
    bool workerPosted = false;
    bool workerActionRan = false;
    bool mainPostRan = false;
    auto queue = Loom::MainThreadQueue();
    Loom::ExecuteOnMainThread([&, queue] {
        auto posted = std::async(std::launch::async, [&, queue] { queue->Post([&] { workerActionRan = true; }); });
        workerPosted = posted.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    });
    StepFrames(1);
    ASSERT_TRUE(workerPosted) << "the worker was held up by the queue lock while an action ran";
    EXPECT_FALSE(workerActionRan) << "posted during the frame: runs in the next one";

    // Only now that no lock is known to be held: posting from the main thread inside an
    // action would deadlock under it.
    Loom::ExecuteOnMainThread([&] { Loom::ExecuteOnMainThread([&] { mainPostRan = true; }); });
    StepFrames(1);
    EXPECT_TRUE(workerActionRan);
    EXPECT_FALSE(mainPostRan);
    StepFrames(1);
    EXPECT_TRUE(mainPostRan);
}

TEST_F(LoomTest, AFailingActionIsLoggedAndTheRestOfTheFrameStillRuns) {
    TestSupport::ExpectErrorLine("Loom: a main-thread action failed");
    std::vector<int> ran;
    Loom::ExecuteOnMainThread([&] { ran.push_back(1); });
    Loom::ExecuteOnMainThread([] { throw std::runtime_error("broken"); });
    Loom::ExecuteOnMainThread([&] { ran.push_back(2); });
    StepFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(LoomQueue, EachContextHasItsOwnQueue) {
    auto outer = Loom::MainThreadQueue();
    {
        Game::ContextScope inner;
        Loom::ExecuteOnMainThread([] {});
        EXPECT_FALSE(Loom::MainThreadQueue()->Empty());
        EXPECT_NE(Loom::MainThreadQueue(), outer);
    }
    EXPECT_TRUE(outer->Empty()) << "a new context does not see another's actions";
    // A worker's handle outlives its context without harm.
    std::shared_ptr<Loom::Queue> kept;
    {
        Game::ContextScope gone;
        kept = Loom::MainThreadQueue();
    }
    kept->Post([] {});
    EXPECT_FALSE(kept->Empty());
}

}  // namespace

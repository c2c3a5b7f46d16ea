// The soak bot: the game scene as the game builds it, played round after round for a
// set time. Each round plays every level: a few random strokes, a restart, the level's
// hint strokes, a look at the result; then the shop and the lucky wheel are opened and
// closed and the start menu comes back. Meant for the sanitizer build (./test asan runs a
// short one); docs/soak.md gives the long run. Memory must stay flat once the first
// rounds have filled the caches: the curve is printed, one line a round.
//
//     INKBLOOM_SOAK_SECONDS=60 build/asan/tests/game_tests --gtest_filter='Soak.*'
//
// Without INKBLOOM_SOAK_SECONDS the test is skipped (it would only repeat what the round
// tests check).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "game/core/GameControl.h"
#include "game/core/GameScene.h"
#include "game/core/GameSceneFixture.h"
#include "game/data/AssetsMgr.h"
#include "game/data/LevelDataModule.h"
#include "game/level/JsonControl.h"
#include "game/ui/PlayView.h"
#include "game/ui/ScoreView.h"
#include "game/ui/UIMediator.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes the program holds (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define INKBLOOM_HEAP_COUNTS 1
#endif

using namespace Game;

namespace {

// Resident memory of this process in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bytes the program holds on the heap in MiB; under the address sanitizer its own
// count (freed blocks it keeps in quarantine are not the program's), else the RSS.
double HeapMiB() {
#ifdef INKBLOOM_HEAP_COUNTS
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    return ResidentMiB();
#endif
}

class Soak : public GameSceneTest::GameSceneFixture {
protected:
    // A wandering stroke anywhere on the playfield (also over the buttons and off it).
    std::vector<Engine::Vector2> RandomStroke() {
        std::uniform_real_distribution<float> x(-3.2f, 3.2f), y(-5.5f, 5.5f), step(-0.4f, 0.4f);
        std::uniform_int_distribution<int> length(2, 40);
        std::vector<Engine::Vector2> points{{x(random), y(random)}};
        for (int i = length(random); i > 0; --i) {
            points.push_back({points.back().x + step(random), points.back().y + step(random)});
        }
        return points;
    }
    static void Tap(Engine::Button* button) {
        if (button && button->gameObject()->ActiveInHierarchy()) button->Click();
    }

    // One level: random strokes, a restart, the hint, the result; then home.
    void PlayLevel(int level) {
        Levels()->SetNowSelectLevel(level);
        UIMediator::SendEvent(EventNameList::Event_RefreshGameState, GameState::Load);
        ASSERT_TRUE(StepUntil([] { return InState(GameState::Start); }, 6)) << "level " << level << " starts";
        StepFrames(20);  // the fade lets go of the screen
        for (int i = std::uniform_int_distribution<int>(1, 2)(random); i > 0; --i) Stroke(RandomStroke());
        StepFrames(std::uniform_int_distribution<int>(1, 40)(random));
        if (auto* play = Live<PlayView>("PlayView")) Tap(play->btnRestart.Get());
        StepUntil([] { return InState(GameState::Start); }, 6);
        StepFrames(20);
        const auto hint = JsonControl::Instance().GetLinePrompt(Levels()->NowSelectLevelMapID());
        if (hint) {
            for (const auto& stroke : hint->Data()) Stroke(stroke);
        }
        StepUntil([] { return InState(GameState::WinLVL) || InState(GameState::End); }, winSeconds);
        if (StepUntil([&] { return IsOpen("ScoreView"); }, winSeconds / 3)) {
            StepFrames(std::uniform_int_distribution<int>(5, 30)(random));
            if (random() % 2 == 0) {
                if (auto* score = Live<ScoreView>("ScoreView")) Tap(score->btnReStart.Get());
                StepFrames(30);
            }
        }
        UIManager::Instance()->OpenUI(AssetsMgr::StartView, GameConfigs::ResourcesPath_UI);
        StepFrames(20);
    }

    // The menu's views opened and closed again.
    void OpenAndCloseViews() {
        for (std::string_view view : {AssetsMgr::ShopView, AssetsMgr::TurntableView, AssetsMgr::LevelView}) {
            if (!UIManager::Instance()->OpenUI(view, GameConfigs::ResourcesPath_UI)) continue;
            StepFrames(std::uniform_int_distribution<int>(3, 20)(random));
            UIManager::Instance()->CloseUI(view);
            StepFrames(5);
        }
        UIManager::Instance()->OpenUI(AssetsMgr::StartView, GameConfigs::ResourcesPath_UI);
        StepFrames(20);
    }

    std::mt19937 random{20261225u};
    // How long a level may pour after its hint before the bot moves on.
    float winSeconds = 12.0f;
};

TEST_F(Soak, EveryLevelRoundAfterRound) {
    const char* setting = std::getenv("INKBLOOM_SOAK_SECONDS");
    if (!setting || std::atof(setting) <= 0) GTEST_SKIP() << "set INKBLOOM_SOAK_SECONDS to run the soak bot";
    const double seconds = std::atof(setting);

    BuildGameScene(scene, 0);
    ASSERT_TRUE(StepUntil([&] { return IsOpen("StartView"); }, 20));
    const int allLevels = Levels()->AllLevelStarNum() / 3;
    ASSERT_GT(allLevels, 0);
    LevelDataModule::SetMaxUnLockLevel(allLevels);  // every level can be chosen
    // A short run may play the first levels only (INKBLOOM_SOAK_LEVELS), so it still sees
    // several rounds.
    const char* levelSetting = std::getenv("INKBLOOM_SOAK_LEVELS");
    const int levels = levelSetting && std::atoi(levelSetting) > 0 ? std::min(std::atoi(levelSetting), allLevels) : allLevels;
    // ... and wait less for each win (INKBLOOM_SOAK_WIN_SECONDS).
    if (const char* win = std::getenv("INKBLOOM_SOAK_WIN_SECONDS"); win && std::atof(win) > 0) {
        winSeconds = static_cast<float>(std::atof(win));
    }

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::vector<double> heap;
    for (int round = 1; round <= 3 || elapsed() < seconds; ++round) {
        for (int level = 1; level <= levels; ++level) {
            PlayLevel(level);
            if (HasFatalFailure()) return;
        }
        OpenAndCloseViews();
        heap.push_back(HeapMiB());
        std::printf("soak round %d: %.0f s, %d frames, rss %.1f MiB, heap %.1f MiB\n", round, elapsed(),
                    Engine::Time::frameCount, ResidentMiB(), heap.back());
        std::fflush(stdout);
    }

    // Flat after the first two rounds (caches, pools and the analytics file's buffers are
    // filled by then): the last round holds at most a little more than the second.
    ASSERT_GE(heap.size(), 3u);
    const double settled = heap[1];
    EXPECT_LE(heap.back(), settled * 1.10 + 8.0) << "memory grows round after round";
}

}  // namespace

// A whole round as a new player plays it: the game boots headless from the loading
// screen with a fresh data folder, the finger taps Levels on the start menu, level 1 in
// the list, draws level 1's hint, and taps "Next level" on the score view. The views
// must open in that order, the level be won and level 2 started, and the progress saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PreferenceStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

// Finger script in pixels of a 720 x 1280 screen (y up); the camera's half-height is 5
// there, so a world point (x, y) is the pixel (360 + 128 x, 640 + 128 y).
std::filesystem::path WriteRound(const std::filesystem::path& folder) {
    nlohmann::json events = nlohmann::json::array();
    auto tap = [&events](int frame, int x, int y) {
        events.push_back({{"frame", frame}, {"type", "down"}, {"x", x}, {"y", y}});
        events.push_back({{"frame", frame + 2}, {"type", "up"}});
    };
    // The bottom buttons stand higher while the banner shows (the views keep clear of
    // it, and whether the network fills it varies); these taps hit them either way.
    tap(130, 205, 288);   // start menu: Levels
    tap(190, 137, 1003);  // level list: level 1
    const nlohmann::json hint = nlohmann::json::parse(
        std::ifstream(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "Json" / "LinePrompt" / "Line1.json"));
    const float below = 50.0f / 1920.0f * 10.0f;  // the drawer draws above the finger
    nlohmann::json points = nlohmann::json::array();
    for (const auto& text : hint["lines"][0]["points"]) {
        const auto p = nlohmann::json::parse(text.get<std::string>());
        points.push_back({360 + 128 * p["x"].get<float>(), 640 + 128 * (p["y"].get<float>() - below)});
    }
    events.push_back({{"frame", 330}, {"type", "stroke"}, {"points", points}, {"framesPerPoint", 1}});
    tap(780, 360, 268);  // score view: Next level
    const auto file = folder / "round.json";
    std::ofstream(file) << nlohmann::json{{"units", "pixels"}, {"events", events}}.dump(1);
    return file;
}

TEST(FullRound, LoadingStartLevelsPlayScoreAndNextLevel) {
    TempDir data;
    const auto script = WriteRound(data.path());
    const auto shot = TestSupport::ScreenshotFolder() / "round-level2.png";
    const auto r = TestSupport::RunGame("--headless --no-render --frames 900 --script '" + script.string() +
                                        "' --data-dir '" + (data.path() / "user").string() + "' --screenshot '" +
                                        shot.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;

    const std::vector<std::string> order = {
        "UIManager: open StartView", "UIManager: open LevelView", "GameState: Load", "UIManager: open PlayView",
        "GameState: Flowing",       "GameState: WinLVL",         "UIManager: open ScoreView", "GameState: Load",
        "GameState: Start"};
    std::size_t at = 0;
    for (const auto& step : order) {
        const auto found = r.output.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << step << "\n" << r.output;
        at = found + step.size();
    }

    Engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(data.path() / "user" / "prefs.sqlite"));
    EXPECT_EQ(store.GetInt("LevelCrownCount_1_", -1), 3);
    EXPECT_EQ(store.GetInt("MaxUnLockLevel_", -1), 1);
    EXPECT_EQ(store.GetInt("NowSelectLevel_", -1), 2) << "next level selected";
    EXPECT_EQ(store.GetInt("UnlockLevelStarNum", -1), 3);
    EXPECT_EQ(store.GetInt("LevelEnterLevel_2_", 0), 1) << "level 2 was entered";
}

}  // namespace

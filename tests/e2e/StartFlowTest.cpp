// From launch to a level as a new player in Europe sees it: the game boots headless with
// a fresh data folder on the loading screen, whose consent page waits for the accept
// button; then the bar fills, the start menu opens, its level button leads through the
// fade to the level list, a tap on the locked level 2 only tips which level opens it
// and a tap on level 1 plays it. Without the accept tap the game never gets past the
// consent page.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/PreferenceStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using TestSupport::RunGame;
using TestSupport::RunResult;

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Taps in screen pixels of a 720x1280 run (y up): the consent page's accept button, the
// start menu's level button, then levels 2 and 1 of the list's first row.
void WriteScript(const std::filesystem::path& file, bool accept) {
    nlohmann::json events = nlohmann::json::array();
    auto tap = [&events](int frame, int x, int y) {
        events.push_back({{"frame", frame}, {"type", "down"}, {"x", x}, {"y", y}});
        events.push_back({{"frame", frame + 2}, {"type", "up"}});
    };
    if (accept) tap(10, 360, 343);
    tap(130, 205, 288);  // hits the level button whether or not the banner lifts the menu
    tap(190, 359, 1003);
    tap(210, 137, 1003);
    std::ofstream(file) << nlohmann::json{{"units", "pixels"}, {"events", events}}.dump(2);
}

// The shipped settings, with the player in Europe.
void WriteEuropeSettings(const std::filesystem::path& file) {
    std::ifstream in(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "settings.json");
    nlohmann::json settings = nlohmann::json::parse(in);
    settings["publisher"]["isEurope"] = true;
    std::ofstream(file) << settings.dump(2);
}

class StartFlow : public ::testing::TestWithParam<bool> {};

TEST_P(StartFlow, ConsentThenStartMenuThenLevelListThenLevelOne) {
    const bool accept = GetParam();
    TempDir data;
    WriteScript(data.path() / "taps.json", accept);
    WriteEuropeSettings(data.path() / "settings.json");
    const RunResult r = RunGame("--headless --no-render --size 720x1280 --frames 330 --script '" + (data.path() / "taps.json").string() +
                                "' --settings '" + (data.path() / "settings.json").string() + "' --data-dir '" +
                                (data.path() / "user").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;

    Engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(data.path() / "user" / "prefs.sqlite"));
    if (!accept) {
        EXPECT_EQ(r.output.find("GameState:"), std::string::npos) << "nothing plays before the consent";
        EXPECT_FALSE(store.HasKey("GDPR"));
        EXPECT_FALSE(store.HasKey("NowSelectLevel_"));
        return;
    }
    EXPECT_EQ(store.GetInt("GDPR", -1), 1);
    // One level asked for (the locked level 2 did nothing), and it started.
    EXPECT_EQ(Count(r.output, "GameState: Load"), 1) << r.output;
    const auto load = r.output.find("GameState: Load"), start = r.output.find("GameState: Start");
    ASSERT_NE(start, std::string::npos) << r.output;
    EXPECT_LT(load, start);
    EXPECT_EQ(store.GetInt("NowSelectLevel_", -1), 1) << "chosen in the level list";
    EXPECT_EQ(store.GetInt("LevelEnterLevel_1_", -1), 1);
    EXPECT_EQ(store.GetInt("LevelEnterLevel_2_", 0), 0) << "the locked level was not entered";
    std::ifstream analytics(data.path() / "user" / "analytics.jsonl");
    const std::string lines((std::istreambuf_iterator<char>(analytics)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Count(lines, "\"event\":\"Level_EnterCount\""), 1) << lines;
}

INSTANTIATE_TEST_SUITE_P(Player, StartFlow, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Accepts" : "DoesNotAccept"; });

}  // namespace

namespace {

// Back in the real frame loop: on the level list it goes back to the start menu, on the
// start menu it ends the run cleanly (exit 0) long before its frames are over.
TEST(BackKeyRun, BackOnTheLevelListGoesHomeAndOnTheStartMenuLeavesTheGame) {
    TempDir data;
    nlohmann::json events = nlohmann::json::array();
    events.push_back({{"frame", 130}, {"type", "down"}, {"x", 205}, {"y", 288}});  // the level button, with or without the banner
    events.push_back({{"frame", 132}, {"type", "up"}});
    events.push_back({{"frame", 220}, {"type", "key"}, {"key", "Escape"}});  // the list: home
    events.push_back({{"frame", 300}, {"type", "key"}, {"key", "Escape"}});  // the start menu: quit
    std::ofstream(data.path() / "keys.json") << nlohmann::json{{"units", "pixels"}, {"events", events}}.dump(2);
    const RunResult r = RunGame("--headless --no-render --size 720x1280 --frames 36000 --script '" +
                                (data.path() / "keys.json").string() + "' --data-dir '" + (data.path() / "user").string() +
                                "'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Count(r.output, "StartView: Back leaves the game"), 1) << r.output;
    const auto list = r.output.find("BackKey: Back on LevelView"), menu = r.output.find("BackKey: Back on StartView");
    ASSERT_NE(list, std::string::npos) << r.output;
    ASSERT_NE(menu, std::string::npos) << r.output;
    EXPECT_LT(list, menu) << "first the list went home, then the menu left";
    EXPECT_EQ(r.output.find("GameState: Load"), std::string::npos) << "Back never started a level";
    Engine::PreferenceStore store;  // the store was closed cleanly and reads back
    ASSERT_TRUE(store.Open(data.path() / "user" / "prefs.sqlite"));
}

}  // namespace

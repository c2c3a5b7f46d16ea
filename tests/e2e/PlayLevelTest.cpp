// The game binary plays a level as a person would: it boots the real scene headless,
// opens level 1, a scripted finger draws the level's hint as an ordinary stroke, and the
// run must pour, win with three crowns and save the progress in the run's data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PreferenceStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using TestSupport::RunGame;
using TestSupport::RunResult;

// Where each text first appears in the output (npos when it does not).
std::vector<std::size_t> Positions(const std::string& output, const std::vector<std::string>& texts) {
    std::vector<std::size_t> at;
    for (const auto& t : texts) at.push_back(output.find(t));
    return at;
}


TEST(PlayLevel, DrawingTheHintWinsLevelOneWithThreeCrownsAndSavesIt) {
    TempDir data;
    const auto script = TestSupport::WriteHintScript(data.path(), 1, 80, 2);
    const auto prefs = data.path() / "prefs.sqlite";
    const RunResult r = RunGame("--headless --level 1 --frames 600 --script '" + script.string() + "' --data-dir '" +
                                data.path().string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;

    const auto at = Positions(r.output, {"GameState: Load", "GameState: Start", "GameState: Flowing",
                                         "GameState: WinLVL", "level 1 won with 3 crowns"});
    for (std::size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i << "\n" << r.output;
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]) << "in this order";
    EXPECT_EQ(r.output.find("GameState: End"), std::string::npos) << "no failed attempt";

    Engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(prefs));
    EXPECT_EQ(store.GetInt("LevelCrownCount_1_", -1), 3);
    EXPECT_EQ(store.GetInt("MaxUnLockLevel_", -1), 1);
    EXPECT_EQ(store.GetInt("Player_Gold_", -1), 100);
    EXPECT_EQ(store.GetInt("UnlockLevelStarNum", -1), 3);
    EXPECT_EQ(store.GetInt("LevelEnterLevel_1_", -1), 1);
}

TEST(PlayLevel, LevelFlagOpensThatLevelAndNothingElse) {
    TempDir data;
    const RunResult r = RunGame("--headless --level 4 --frames 90 --data-dir '" + data.path().string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Game: opening level 4"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("GameState: Start"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("GameState: Flowing"), std::string::npos) << "nobody drew";

    Engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(data.path() / "prefs.sqlite"));
    EXPECT_EQ(store.GetInt("NowSelectLevel_", -1), 4);
    EXPECT_EQ(store.GetInt("LevelEnterLevel_4_", -1), 1);
    EXPECT_FALSE(store.HasKey("LevelCrownCount_4_")) << "no crowns without a win";
}

}  // namespace

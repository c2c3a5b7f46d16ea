// A resource root with a level's map removed: the game does not sit on a blank screen,
// it goes back to the start menu and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ErrorLines.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using TestSupport::RunGame;
using TestSupport::RunResult;

// The run is judged from outside, by its exit code and by where certain lines stand in its
// captured output.
TEST(BrokenAssets, ALevelWithoutItsMapGoesBackToTheStartMenu) {
    TempDir root;
    const auto assets = root.path() / "assets";
    // The whole tree is copied because a file is deleted from it next; the shipped resource root
    // has to stay complete.
    std::filesystem::copy(INKBLOOM_TEST_RESOURCE_ROOT, assets, std::filesystem::copy_options::recursive);
    // remove returns false when nothing was there to delete, so a moved map stops the test here
    // instead of leaving a run with complete assets.
    ASSERT_TRUE(std::filesystem::remove(assets / "Prefabs" / "Map" / "map3.json"));
    TestSupport::ExpectErrorLines("game process: Template not found: Prefabs/Map/map3", 1);
    TestSupport::ExpectErrorLines("game process: GameControl: level 3 could not be loaded", 1);
    const RunResult r = RunGame("--headless --no-render --level 3 --frames 120 --assets '" + assets.string() +
                                "' --data-dir '" + (root.path() / "data").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto failed = r.output.find("GameControl: level 3 could not be loaded");
    const auto menu = r.output.find("UIManager: open StartView");
    // Both positions are checked before they are compared: npos is the largest value, so a missing
    // menu line would otherwise satisfy failed < menu.
    ASSERT_NE(failed, std::string::npos) << r.output;
    ASSERT_NE(menu, std::string::npos) << "the start menu opens\n" << r.output;
    EXPECT_LT(failed, menu);
    EXPECT_EQ(r.output.find("the start menu cannot be shown"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("TipsView: cannot show"), std::string::npos) << "the tip is shown\n" << r.output;
    EXPECT_EQ(r.output.find("GameState: Start"), std::string::npos) << "no attempt without a map\n" << r.output;
}

}  // namespace

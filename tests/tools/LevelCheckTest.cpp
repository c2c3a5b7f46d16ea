// The level checker fails a level that breaks a check: a hint that does not win, and a
// level that any stroke wins. Each case runs the real checker and the real game on a
// copy of the built assets with one file changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TestSupport::RunResult RunChecker(const fs::path& assets, const std::string& arguments) {
    return TestSupport::RunCommand(std::string(INKBLOOM_LEVELCHECK_BINARY) + " --assets '" + assets.string() + "' " +
                                   arguments);
}

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

void WriteJson(const fs::path& file, const json& document) { std::ofstream(file) << document.dump(1); }

class LevelCheckTest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy(INKBLOOM_TEST_RESOURCE_ROOT, assets, fs::copy_options::recursive); }
    TempDir temp{"levelcheck-test"};
    const fs::path assets = temp.path() / "assets";
    // Level 3: a spout on the left pours right over a peg; the cup stands on the right.
    const fs::path hint = assets / "Json/LinePrompt/Line3.json";
    const fs::path map = assets / "Prefabs/Map/map3.json";
    const std::string oneRun = "--level 3 --seeds 1 --size 720x1280 --jobs 2 --keep '" + (temp.path() / "runs").string() + "'";
};

TEST_F(LevelCheckTest, TheShippedLevelPassesEveryCheckAndIsReported) {
    const fs::path report = temp.path() / "report.md";
    const TestSupport::RunResult run = RunChecker(assets, oneRun + " --report '" + report.string() + "'");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("level  3 (map  3): passed all 5 runs"), std::string::npos) << run.output;
    std::ifstream in(report);
    std::stringstream page;
    page << in.rdbuf();
    // The hint's ink, its limits, the crowns and the picture of the level.
    EXPECT_NE(page.str().find("| 3 | ![level 3 at 360x640](report-pictures/level3-360x640.png)![level 3 at 360x800](report-pictures/level3-360x800.png) | "), std::string::npos) << page.str();
    EXPECT_NE(page.str().find("| 70 | 110 | 220 | 3 | "), std::string::npos) << page.str();
    EXPECT_NE(page.str().find(" | A (3 crowns) | 5 of 5 |"), std::string::npos) << "the other solution: " << page.str();
    for (const char* picture : {"report-pictures/level3-360x640.png", "report-pictures/level3-360x800.png"})
        EXPECT_GT(fs::file_size(temp.path() / picture), 1000u) << picture;
}

TEST_F(LevelCheckTest, AHintThatMissesTheCupFailsBothHintChecks) {
    // A short flat stroke high up on the right: it starts the pouring and holds nothing.
    WriteJson(hint, {{"lines", json::array({{{"points", json::array({"{\"x\":1.5,\"y\":3.5}", "{\"x\":1.8,\"y\":3.5}",
                                                                     "{\"x\":2.1,\"y\":3.5}"})}}})}});
    const TestSupport::RunResult run = RunChecker(assets, oneRun + " --checks traced,ink");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("failed 2 of 2 runs"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("hint traced, seed 1 at 720x1280: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("hint drawn as ink, seed 1 at 720x1280: lost"), std::string::npos) << run.output;
}

TEST_F(LevelCheckTest, ALevelThatAnyStrokeWinsFailsTheShortStrokeCheck) {
    // The spout straight above the cup, pouring down: the first stroke anywhere wins.
    json level = ReadJson(map);
    for (json& child : level["children"]) {
        if (child["name"] == "Spout") child["transform"] = {{"localPosition", {1.4, -1.0, 0}}};
    }
    WriteJson(map, level);
    const TestSupport::RunResult run = RunChecker(assets, oneRun + " --checks nothing,short");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("failed 1 of 2 runs"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("one short far stroke, seed 1 at 720x1280: won with"), std::string::npos) << run.output;
}

TEST_F(LevelCheckTest, ALevelWithOnlyItsHintAsAWayToWinFails) {
    // A puzzle with one answer is a tracing exercise: the map must keep another solution.
    const fs::path solutions = temp.path() / "solutions";
    fs::create_directories(solutions);
    WriteJson(solutions / "Solutions3.json", {{"name", "3"}, {"solutions", json::array()}});
    const TestSupport::RunResult run = RunChecker(assets, oneRun + " --checks solutions --solutions '" + solutions.string() + "'");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("other solution, seed 1 at 720x1280: the map has no other solution"), std::string::npos)
        << run.output;
}

}  // namespace

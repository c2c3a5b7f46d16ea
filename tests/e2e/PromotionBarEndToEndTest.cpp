// The promotion bar in the whole game with the local publisher services (--services
// local): a new player wins level 1 and the score view shows the bar with the local
// service's sample games; the service hears the list request, the icon downloads and one
// view report for each of the three tiles on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

// Levels, level 1, its hint drawn (pixels of a 720 x 1280 screen, y up).
std::filesystem::path WriteWin(const std::filesystem::path& folder) {
    nlohmann::json events = nlohmann::json::array();
    auto tap = [&events](int frame, int x, int y) {
        events.push_back({{"frame", frame}, {"type", "down"}, {"x", x}, {"y", y}});
        events.push_back({{"frame", frame + 2}, {"type", "up"}});
    };
    tap(130, 205, 288);
    tap(190, 137, 1003);
    const nlohmann::json hint = nlohmann::json::parse(
        std::ifstream(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "Json" / "LinePrompt" / "Line1.json"));
    const float below = 50.0f / 1920.0f * 10.0f;
    nlohmann::json points = nlohmann::json::array();
    for (const auto& text : hint["lines"][0]["points"]) {
        const auto p = nlohmann::json::parse(text.get<std::string>());
        points.push_back({360 + 128 * p["x"].get<float>(), 640 + 128 * (p["y"].get<float>() - below)});
    }
    events.push_back({{"frame", 330}, {"type", "stroke"}, {"points", points}, {"framesPerPoint", 1}});
    const auto file = folder / "win.json";
    std::ofstream(file) << nlohmann::json{{"units", "pixels"}, {"events", events}}.dump(1);
    return file;
}

TEST(PromotionBarEndToEnd, TheScoreViewShowsTheLocalServicesSampleGames) {
    TempDir data;
    const auto script = WriteWin(data.path());
    const auto shot = TestSupport::ScreenshotFolder() / "promotion-score-local-services.png";
    const auto user = data.path() / "user";
    const auto r = TestSupport::RunGame("--headless --frames 770 --services local --script '" + script.string() +
                                        "' --data-dir '" + user.string() + "' --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("UIManager: open ScoreView"), std::string::npos) << r.output;

    std::vector<std::string> paths;
    std::ifstream in(user / "local-services" / "requests.jsonl");
    for (std::string line; std::getline(in, line);) {
        const auto record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object()) paths.push_back(record.value("path", ""));
    }
    auto count = [&paths](const std::string& prefix) {
        return std::count_if(paths.begin(), paths.end(), [&](const std::string& p) { return p.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("/mirel/api/ostra/getAd"), 1);
    EXPECT_EQ(count("/promotion/icon/"), 7) << "every sample game's icon, once";
    EXPECT_EQ(count("/promotion/track/view/"), 3) << "one report per tile on screen";
    EXPECT_EQ(count("/promotion/track/click/"), 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace

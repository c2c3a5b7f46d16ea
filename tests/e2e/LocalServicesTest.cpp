// The game binary with its local publisher services: --services local (or the setting
// "services.local") starts them in the game's own process, the remote-settings fetch is
// answered by them, and their folder sits in the user data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/Network.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using TestSupport::RunGame;
using TestSupport::RunResult;

constexpr const char* kListening = "[info] Local publisher services listening at http://127.0.0.1:";
constexpr const char* kOffline = "WWWJsonData: no remote-settings address";

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Long enough for the fetch made one frame after start to come back over loopback.
RunResult RunWith(const std::filesystem::path& data, const std::string& more) {
    return RunGame("--headless --no-render --frames 300 --data-dir " + Quoted(data) + " " + more);
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path SettingsWithLocalServices(const std::filesystem::path& folder, bool on) {
    std::ifstream in(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "settings.json");
    nlohmann::json settings = nlohmann::json::parse(in);
    settings["services"]["local"] = on;
    const auto file = folder / "settings.json";
    std::ofstream(file) << settings.dump(2);
    return file;
}

TEST(LocalServices, TheGameFetchesItsRemoteSettingsFromItsOwnServerAndKeepsItsFilesInTheDataFolder) {
    TempDir data("inkbloom-local-services");
    const RunResult r = RunWith(data.path(), "--services local");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(kListening), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(files in " + (data.path() / "local-services").string() + ")"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(data.path() / "local-services" / "uploads"));

    // The server saw the fetch and answered it; the game applied the document quietly
    // (no address missing, no unreadable or refused document).
    const std::string record = ReadFile(data.path() / "local-services" / "requests.jsonl");
    EXPECT_NE(record.find(R"("method":"GET","path":"/remote-settings.json","status":200)"), std::string::npos)
        << record;
    EXPECT_EQ(r.output.find("WWWJsonData"), std::string::npos) << r.output;
}

TEST(LocalServices, TheDocumentTheServerHandsOutIsTheOneTheGameReads) {
    TempDir data("inkbloom-local-services");
    std::filesystem::create_directories(data.path() / "local-services");
    // A pair the game refuses, so that reading it leaves a line naming what it read.
    std::ofstream(data.path() / "local-services" / "remote-settings.json")
        << R"({"GameLevelPoints":[7,8,9],"GameTimesInteral":[1]})";
    const RunResult r = RunWith(data.path(), "--services local");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("[info] WWWJsonData: GameLevelPoints [7,8,9] and GameTimesInteral [1] do not have one "
                            "more interval than thresholds"),
              std::string::npos)
        << r.output;
}

// What someone on the path of the settings address could send: a document 100000 levels
// deep (it used to crash the game at start while the error message printed it) and a
// number that overflows (it used to end the fetch without a word). The real game, served
// by its own loopback server, starts, plays its frames, keeps the built-in pacing and
// says why in one line that never repeats the document.
TEST(LocalServices, AHostileRemoteSettingsDocumentLeavesTheBuiltInPacing) {
    const struct {
        const char* name;
        std::string document;
        const char* says;
    } cases[] = {
        {"deep", "{\"GameLevelPoints\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "[info] WWWJsonData: the remote settings cannot be read: the document: nested deeper than 1 level"},
        {"overflow", R"({"GameLevelPoints":[5,1e999],"GameTimesInteral":[1,3,2]})",
         "[info] WWWJsonData: the remote settings cannot be read: the document: a number out of range"},
    };
    for (const auto& c : cases) {
        TempDir data("inkbloom-local-services");
        std::filesystem::create_directories(data.path() / "local-services");
        std::ofstream(data.path() / "local-services" / "remote-settings.json") << c.document;
        const RunResult r = RunWith(data.path(), "--services local");
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.output.substr(0, 2000);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output.substr(0, 2000);
        EXPECT_EQ(r.output.find("[[["), std::string::npos) << c.name;
        EXPECT_EQ(r.output.find("1e999"), std::string::npos) << c.name;
    }
}

TEST(LocalServices, TheSettingSwitchStartsThemTooAndTheCommandLineWins) {
    struct Case {
        bool setting;
        const char* flag;
        bool started;
    };
    const Case cases[] = {{true, "", true}, {true, "--services off", false}, {false, "", false},
                          {false, "--services local", true}};
    for (const auto& c : cases) {
        TempDir data("inkbloom-local-services");
        const auto settings = SettingsWithLocalServices(data.path(), c.setting);
        const RunResult r = RunWith(data.path() / "player", "--settings " + Quoted(settings) + " " + c.flag);
        const std::string label = std::string("setting ") + (c.setting ? "on" : "off") + ", flag '" + c.flag + "'";
        ASSERT_EQ(r.code, 0) << label << "\n" << r.output;
        EXPECT_EQ(r.output.find(kListening) != std::string::npos, c.started) << label << "\n" << r.output;
        EXPECT_EQ(std::filesystem::exists(data.path() / "player" / "local-services"), c.started) << label;
        // Off, the shipped addresses are empty: the game plays offline and says so once.
        EXPECT_EQ(r.output.find(kOffline) != std::string::npos, !c.started) << label << "\n" << r.output;
    }
}

TEST(LocalServices, WhenTheyCannotStartTheGameWarnsOnceAndPlaysOffline) {
    TempDir data("inkbloom-local-services");
    std::ofstream(data.path() / "local-services") << "a file where the folder should be";
    const RunResult r = RunWith(data.path(), "--services local");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string warning = "[warn] Local publisher services could not start";
    const auto at = r.output.find(warning);
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(warning, at + 1), std::string::npos) << "one warning";
    EXPECT_EQ(r.output.find(kListening), std::string::npos);
    EXPECT_NE(r.output.find(kOffline), std::string::npos) << r.output;
}

}  // namespace

namespace {

// Where the rate panel's buttons sit on the default 720 x 1280 screen, in viewport units
// (y up): the start menu's "Rate us" (top left, under the gold), the like page's "Not really", the form's text box
// and its Send button.
constexpr const char* kFeedbackScript = R"({"units": "viewport", "events": [
 {"frame": 150, "type": "down", "x": 0.135, "y": 0.8945}, {"frame": 152, "type": "up"},
 {"frame": 200, "type": "down", "x": 0.653, "y": 0.418}, {"frame": 202, "type": "up"},
 {"frame": 280, "type": "down", "x": 0.5, "y": 0.515}, {"frame": 282, "type": "up"},
 {"frame": 290, "type": "text", "text": "More lava levels, please & thanks!"},
 {"frame": 300, "type": "down", "x": 0.5, "y": 0.324}, {"frame": 302, "type": "up"}
]})";

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}  // namespace

// What a player sees online on a desktop: the start menu's "Rate us", a dislike and a
// note sent from the form arrive at the local services, answered, and the network clock
// starts from their time answer (when this machine reports a network at all).
TEST(LocalServices, AFeedbackSentFromTheRatePanelArrivesAndTheClockStartsFromTheirTime) {
    TempDir temp("inkbloom-local-services");
    const auto data = temp.path() / "data";
    const auto script = temp.path() / "feedback.json";
    std::ofstream(script) << kFeedbackScript;
    // Drawn frames: the services answer over the network while the frames run, and the
    // script's taps need the start menu's answers in (frames not drawn run many times faster).
    const RunResult run = RunGame("--headless --frames 420 --services local --data-dir " + Quoted(data) +
                                  " --script " + Quoted(script));
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("[info] 反馈成功"), std::string::npos) << run.output;

    const auto uploads = data / "local-services" / "uploads";
    ASSERT_TRUE(std::filesystem::exists(uploads / "upload-000001.json")) << run.output;
    EXPECT_FALSE(std::filesystem::exists(uploads / "upload-000002.json")) << "one Send, one upload";
    nlohmann::json upload;
    std::ifstream(uploads / "upload-000001.json") >> upload;
    std::vector<std::string> names;
    for (const auto& field : upload["fields"]) names.push_back(field["name"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"feedback_id", "contact_way", "content", "common_code", "request_time"}));
    EXPECT_EQ(upload["fields"][2]["value"], "More lava levels, please & thanks!\n用户评价星级:0");
    EXPECT_NE(upload["body"].get<std::string>().find("content=More%20lava%20levels%2c%20please%20%26%20thanks%21%0a"),
              std::string::npos);

    std::vector<std::string> requests;
    for (const auto& line : ReadLines(data / "local-services" / "requests.jsonl")) {
        requests.push_back(line["method"].get<std::string>() + " " + line["path"].get<std::string>() + " " +
                           std::to_string(line["status"].get<int>()));
    }
    EXPECT_NE(std::find(requests.begin(), requests.end(), "POST /help_upload/v1 200"), requests.end());
    const bool online = Engine::Network::Reachability() != Engine::NetworkReachability::NotReachable;
    EXPECT_EQ(std::find(requests.begin(), requests.end(), "GET /time 200") != requests.end(), online);
    if (online) {
        // The clock's start is the time service's answer: today, as the server wrote it.
        EXPECT_NE(run.output.find("[info] GameServerTime: the clock runs from "), std::string::npos) << run.output;
    }
}

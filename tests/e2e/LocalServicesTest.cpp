// The game binary with its local publisher services: --services local (or the setting
// "services.local") starts them in the game's own process, the remote-settings fetch is
// answered by them, and their folder sits in the user data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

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

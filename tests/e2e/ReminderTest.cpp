// The install reminder in the real game binary: a headless run whose script leaves the
// game and comes back twice leaves, in the data folder, the install day and the record of
// the notification plug-in: a cancel at start, a schedule for 13:30 on the second day
// after the install day on each leave, a cancel on each return. A second start keeps the
// install day and cancels again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/PreferenceStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

std::vector<nlohmann::json> Records(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// "2026-12-27T13:30:00" in ticks; -1 for another text.
std::int64_t TicksOf(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return -1;
    const auto at = Engine::DateTime::FromParts(y, mo, d, h, mi, s);
    return at ? at->Ticks() : -1;
}

TEST(ReminderEndToEnd, LeavingAndComingBackAreRecordedInTheDataFolder) {
    TempDir data;
    const auto script = data.path() / "away.json";
    std::ofstream(script) << R"({"events": [
        {"frame": 30, "type": "background"}, {"frame": 60, "type": "foreground"},
        {"frame": 90, "type": "background"}, {"frame": 100, "type": "foreground"}]})";
    // The shipped settings on a Brazilian phone.
    std::ifstream shipped(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "settings.json");
    nlohmann::json settings = nlohmann::json::parse(shipped);
    settings["device"]["locale"] = "pt_BR";
    std::ofstream(data.path() / "settings.json") << settings.dump(2);
    const std::string args = "--headless --no-render --frames 120 --script '" + script.string() + "' --settings '" +
                             (data.path() / "settings.json").string() + "' --data-dir '" +
                             (data.path() / "user").string() + "'";

    const TestSupport::RunResult first = TestSupport::RunGame(args);
    ASSERT_EQ(first.code, 0) << first.output;

    std::string installTime;
    {
        Engine::PreferenceStore store;
        ASSERT_TRUE(store.Open(data.path() / "user" / "prefs.sqlite"));
        installTime = store.GetString("InstallTime", "");
        EXPECT_FALSE(store.HasKey("InstallNotifiState"));
    }
    ASSERT_FALSE(installTime.empty());
    const std::int64_t install = std::stoll(installTime);
    EXPECT_EQ(install % Engine::DateTime::TicksPerDay, 0) << "a local midnight";
    const std::int64_t dueTicks = install + 221400 * Engine::DateTime::TicksPerSecond;

    const auto records = Records(data.path() / "user" / "notifications.jsonl");
    ASSERT_EQ(records.size(), 5u) << first.output;
    for (std::size_t i : {0u, 2u, 4u}) EXPECT_EQ(records[i]["method"], "CancelAll") << i;
    for (std::size_t i : {1u, 3u}) {
        const nlohmann::json& r = records[i];
        EXPECT_EQ(r["method"], "SetNotification");
        EXPECT_EQ(r["title"], "Inkbloom");
        EXPECT_EQ(r["activityClass"], "com.qv.dribbleo.CorvelPlayerActivity");
        EXPECT_EQ(r["id"], 1);
        EXPECT_EQ(r["message"], "Sua florinha está murchando, vai reguear agora.");
        const long long delay = r["delay"].get<long long>();
        EXPECT_GT(delay, 221400 - 86400 - 60) << "left on the install day (or just after its midnight)";
        EXPECT_LE(delay, 221400);
        // Due at 13:30 two days after the install day, less the second the cut drops.
        const std::int64_t due = TicksOf(r["due"].get<std::string>());
        EXPECT_GE(due, dueTicks - Engine::DateTime::TicksPerSecond) << r.dump();
        EXPECT_LE(due, dueTicks) << r.dump();
    }

    // Started again: the install day stays, the start cancels once more, and nothing is
    // scheduled without a leave.
    const TestSupport::RunResult second = TestSupport::RunGame(
        "--headless --no-render --frames 20 --settings '" + (data.path() / "settings.json").string() +
        "' --data-dir '" + (data.path() / "user").string() + "'");
    ASSERT_EQ(second.code, 0) << second.output;
    Engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(data.path() / "user" / "prefs.sqlite"));
    EXPECT_EQ(store.GetString("InstallTime", ""), installTime);
    const auto after = Records(data.path() / "user" / "notifications.jsonl");
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[5]["method"], "CancelAll");
}

}  // namespace

// The install reminder as the player meets it: the install day stored at the first
// start, the reminder scheduled for 13:30 on the second day after it on every switch to
// the background and cancelled on every return, over for good once its time has passed;
// its text in the system language; a broken stored value or a missing plug-in only
// logged. What reaches the plug-in is read from the desktop plug-in's record.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataPaths.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopNotifications.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/services/NotifMger.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace {

using Engine::DateTime;
using Game::NotifMger;
using Game::PlayerPrefsTools;

DateTime At(int year, int month, int day, int hour, int minute = 0, int second = 0, std::int64_t fraction = 0) {
    return *DateTime::FromParts(year, month, day, hour, minute, second, fraction);
}

constexpr const char* English = "Your little flower is withered, come and meet her.";
constexpr const char* Portuguese = "Sua florinha está murchando, vai reguear agora.";
// Ticks of 2026-12-25 00:00, worked out by hand: 739244 days since 0001-01-01.
constexpr const char* ChristmasMidnight = "639337536000000000";

class Reminder : public TestSupport::SceneFixture {
protected:
    Reminder() {
        Engine::DataPaths::SetUserDataDir(dir.path());
        Engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
        Engine::Settings::Clear();
        Engine::Settings::Set("productName", "Inkbloom");
        Engine::Settings::Set("notifications", {{"activityClass", "com.qv.dribbleo.CorvelPlayerActivity"}});
        Engine::Settings::Set("device", {{"locale", "en_US"}});
        Engine::JavaBridge::Set(bridge);
    }
    ~Reminder() override {
        Engine::JavaBridge::Set(nullptr);
        Engine::PlayerPrefs::Close();
        Engine::DataPaths::SetUserDataDir({});
        Engine::Settings::Clear();
    }

    // The game starts (the component's start runs in its first frame).
    NotifMger* StartGame(DateTime now) {
        DateTime::SetLocalNowOverride(now);
        auto* manager = scene.CreateGameObject("NotifMger")->AddComponent<NotifMger>();
        StepFrames(1);
        return manager;
    }
    // The player leaves, or comes back, as a phone tells it: focus and pause both.
    void Leave(DateTime now) {
        DateTime::SetLocalNowOverride(now);
        scene.BroadcastApplicationFocus(false);
        scene.BroadcastApplicationPause(true);
    }
    void Return(DateTime now) {
        DateTime::SetLocalNowOverride(now);
        scene.BroadcastApplicationPause(false);
        scene.BroadcastApplicationFocus(true);
    }

    std::vector<std::string> RawRecords() const {
        std::vector<std::string> lines;
        std::ifstream in(Engine::DesktopNotificationManager::RecordFile());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<nlohmann::json> Records() const {
        std::vector<nlohmann::json> lines;
        for (const auto& line : RawRecords()) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // "cancel" or "schedule <delay>" per recorded call.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const auto& line : Records()) {
            calls.push_back(line["method"] == "CancelAll" ? "cancel"
                                                          : "schedule " + std::to_string(line["delay"].get<long long>()));
        }
        return calls;
    }
    static bool Has(std::string_view key) { return PlayerPrefsTools::HasKey(key); }

    TempDir dir{"inkbloom-reminder-test"};
    std::shared_ptr<Engine::DesktopJavaBridge> bridge = Engine::MakeDesktopJavaBridge();
};

// The first start cancels whatever is pending and stores the install day's local
// midnight in ticks, as decimal text; nothing else is stored.
TEST_F(Reminder, FirstStartCancelsAndStoresTheInstallDaysMidnight) {
    StartGame(At(2026, 12, 25, 9, 0, 0, 5'000'000));
    EXPECT_EQ(PlayerPrefsTools::GetString(PlayerPrefsTools::InstallTime, "-"), ChristmasMidnight);
    EXPECT_FALSE(Has(PlayerPrefsTools::InstallNotifiState));
    const auto records = RawRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], R"({"method":"CancelAll","time":"2026-12-25T09:00:00"})");
}

// A later start keeps the stored day, however the clock reads; an empty value counts as
// none.
TEST_F(Reminder, ALaterStartNeverChangesTheStoredDay) {
    PlayerPrefsTools::SetData(PlayerPrefsTools::InstallTime, "639300000000000000");
    StartGame(At(2026, 12, 25, 9));
    EXPECT_EQ(PlayerPrefsTools::GetString(PlayerPrefsTools::InstallTime, "-"), "639300000000000000");
    EXPECT_EQ(Calls(), std::vector<std::string>{"cancel"});

    scene.UnloadAll(false);
    PlayerPrefsTools::SetData(PlayerPrefsTools::InstallTime, "");
    StartGame(At(2026, 12, 25, 9));
    EXPECT_EQ(PlayerPrefsTools::GetString(PlayerPrefsTools::InstallTime, "-"), ChristmasMidnight);
}

struct LeaveCase {
    const char* name;
    DateTime leave;
    long long delay;  // 0: nothing scheduled, the reminder is over
};

class ReminderOnLeaving : public Reminder, public ::testing::WithParamInterface<LeaveCase> {};

// Installed at 09:00 on Christmas: leaving at a given moment schedules the reminder for
// 13:30 on the 27th, the remaining seconds cut toward zero, or ends it.
TEST_P(ReminderOnLeaving, SchedulesTheRemainingSecondsOrEndsIt) {
    const LeaveCase& c = GetParam();
    StartGame(At(2026, 12, 25, 9));
    Leave(c.leave);
    const auto records = Records();
    if (c.delay == 0) {
        EXPECT_EQ(Calls(), std::vector<std::string>{"cancel"});
        EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::InstallNotifiState, -1), 1);
        return;
    }
    ASSERT_EQ(Calls(), (std::vector<std::string>{"cancel", "schedule " + std::to_string(c.delay)}));
    EXPECT_FALSE(Has(PlayerPrefsTools::InstallNotifiState));
    const nlohmann::json& line = records[1];
    EXPECT_EQ(line["title"], "Inkbloom");
    EXPECT_EQ(line["activityClass"], "com.qv.dribbleo.CorvelPlayerActivity");
    EXPECT_EQ(line["id"], 1);
    EXPECT_EQ(line["message"], English);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ReminderOnLeaving,
    ::testing::Values(
        LeaveCase{"TenOClockSameDay", At(2026, 12, 25, 10), 185400},
        LeaveCase{"JustAfterMidnightOfTheInstallDay", At(2026, 12, 25, 0, 0, 0, 1), 221399},
        LeaveCase{"OneAndAHalfSecondsBefore", At(2026, 12, 27, 13, 29, 58, 5'000'000), 1},
        LeaveCase{"HalfASecondBefore", At(2026, 12, 27, 13, 29, 59, 5'000'000), 0},
        LeaveCase{"AtTheDueTime", At(2026, 12, 27, 13, 30), 0},
        LeaveCase{"AMinuteAfter", At(2026, 12, 27, 13, 31), 0},
        // A clock set back before the install day: longer than the offset, as computed.
        LeaveCase{"ClockSetBackFiveDays", At(2026, 12, 20, 10), 221400 + 5 * 86400 - 36000}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// The pinned case in full: the recorded call of a 10:00 switch.
TEST_F(Reminder, TheTenOClockReminderIsDueAtHalfPastOneTwoDaysLater) {
    StartGame(At(2026, 12, 25, 9));
    Leave(At(2026, 12, 25, 10));
    const auto records = RawRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1],
              R"({"method":"SetNotification","title":"Inkbloom","activityClass":"com.qv.dribbleo.CorvelPlayerActivity","id":1,"delay":185400,"message":"Your little flower is withered, come and meet her.","due":"2026-12-27T13:30:00","time":"2026-12-25T10:00:00"})");
}

// Every switch to the background schedules afresh with what remains, every return
// cancels, so a reminder is pending only while the game is away; a switch told by both
// hooks counts once, and a focus gained without having left cancels nothing.
TEST_F(Reminder, EachSwitchSchedulesOnceAndEachReturnCancels) {
    StartGame(At(2026, 12, 25, 9));
    scene.BroadcastApplicationFocus(true);  // the window getting focus at start
    Leave(At(2026, 12, 25, 10));
    Return(At(2026, 12, 25, 10, 5));
    Leave(At(2026, 12, 26, 10));
    scene.BroadcastApplicationFocus(false);  // told again: nothing more
    Return(At(2026, 12, 26, 11));
    // The desktop's own hooks alone: a minimise is a pause, another window takes focus.
    DateTime::SetLocalNowOverride(At(2026, 12, 26, 12));
    scene.BroadcastApplicationPause(true);
    scene.BroadcastApplicationPause(false);
    DateTime::SetLocalNowOverride(At(2026, 12, 26, 13));
    scene.BroadcastApplicationFocus(false);
    scene.BroadcastApplicationFocus(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cancel", "schedule 185400", "cancel", "schedule 99000", "cancel",
                                                 "schedule 91800", "cancel", "schedule 88200", "cancel"}));
    EXPECT_TRUE(bridge && Engine::DesktopNotificationManager::OnCurrentBridge()->Pending().empty());
}

// Once over, the reminder is never scheduled again: not on a later switch, not after a
// restart, not with the clock set back before the due time.
TEST_F(Reminder, OnceOverNeverScheduledAgain) {
    StartGame(At(2026, 12, 25, 9));
    Leave(At(2026, 12, 27, 13, 31));
    Return(At(2026, 12, 27, 14));
    Leave(At(2026, 12, 25, 10));
    scene.UnloadAll(false);
    StartGame(At(2026, 12, 25, 10));
    Leave(At(2026, 12, 25, 11));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cancel", "cancel", "cancel"}));
    EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::InstallNotifiState, -1), 1);
}

struct LanguageCase {
    const char* locale;
    const char* text;
};

class ReminderLanguage : public Reminder, public ::testing::WithParamInterface<LanguageCase> {};

// Only the system language counts, not the region.
TEST_P(ReminderLanguage, PortugueseForEveryPortugueseSystemEnglishOtherwise) {
    Engine::Settings::Set("device", {{"locale", GetParam().locale}});
    EXPECT_EQ(NotifMger::GetInstallNotifiTips(), GetParam().text);
    StartGame(At(2026, 12, 25, 9));
    Leave(At(2026, 12, 25, 10));
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["message"], GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Locales, ReminderLanguage,
                         ::testing::Values(LanguageCase{"pt_BR", Portuguese}, LanguageCase{"pt_PT", Portuguese},
                                           LanguageCase{"pt", Portuguese}, LanguageCase{"pt-BR.UTF-8", Portuguese},
                                           LanguageCase{"en_US", English}, LanguageCase{"es_BR", English},
                                           LanguageCase{"gl_ES", English}, LanguageCase{"C", English}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             std::string name;
                             for (const char* p = info.param.locale; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                             return name;
                         });

// A stored install time that is not a decimal integer: every switch logs the failure at
// info level and does nothing else; nothing is stored, the reminder never comes.
TEST_F(Reminder, ANonDecimalInstallTimeIsLoggedAtInfoAndDoesNothing) {
    for (const char* stored : {"abc", "6393375360000000x0", "12.5", "0x10", " 639337536000000000",
                               "99999999999999999999", "-"}) {
        SCOPED_TRACE(stored);
        PlayerPrefsTools::SetData(PlayerPrefsTools::InstallTime, stored);
        std::vector<std::pair<Engine::LogLevel, std::string>> lines;
        const int listener = Engine::Log::AddListener(
            [&lines](Engine::LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
        StartGame(At(2026, 12, 25, 9));
        Leave(At(2026, 12, 25, 10));
        Return(At(2026, 12, 25, 11));
        Leave(At(2026, 12, 25, 12));
        Engine::Log::RemoveListener(listener);

        const std::string failure = "NotifMger: the stored install time is not a decimal number";
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& [level, line] : lines) {
            EXPECT_EQ(level, Engine::LogLevel::Info);
            EXPECT_EQ(line, failure);
        }
        EXPECT_EQ(PlayerPrefsTools::GetString(PlayerPrefsTools::InstallTime, "?"), stored);
        EXPECT_FALSE(Has(PlayerPrefsTools::InstallNotifiState));
        EXPECT_EQ(Calls(), (std::vector<std::string>{"cancel", "cancel"}));
        scene.UnloadAll(false);
        std::filesystem::remove(Engine::DesktopNotificationManager::RecordFile());
    }
}

// A signed decimal is a decimal: a far-future install day (a clock that was far ahead at
// the first start) only makes the delay long.
TEST_F(Reminder, ASignedStoredValueIsRead) {
    PlayerPrefsTools::SetData(PlayerPrefsTools::InstallTime, std::string("+") + ChristmasMidnight);
    StartGame(At(2026, 12, 25, 9));
    Leave(At(2026, 12, 25, 10));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cancel", "schedule 185400"}));
}

// Without the plug-in (no such Java class) the failure is one info line per call, the
// game goes on and nothing is stored but the install day.
TEST_F(Reminder, AMissingPlugInIsLoggedAtInfo) {
    Engine::JavaBridge::Set(std::make_shared<Engine::DesktopJavaBridge>());
    TestSupport::LogCatcher log;
    StartGame(At(2026, 12, 25, 9));
    Leave(At(2026, 12, 25, 10));
    Return(At(2026, 12, 25, 11));
    const std::string missing =
        "NotifMger: ClassNotFoundException: com.lantora.bev.CorvelNotificationManager";
    EXPECT_EQ(log.Count(missing), 3);
    EXPECT_EQ(PlayerPrefsTools::GetString(PlayerPrefsTools::InstallTime, "-"), ChristmasMidnight);
    EXPECT_FALSE(Has(PlayerPrefsTools::InstallNotifiState));
}

// The title and the activity class are settings; a settings document without an
// activity names the shipped one.
TEST_F(Reminder, TitleAndActivityComeFromTheSettings) {
    Engine::Settings::Set("productName", "Blossom Cup");
    Engine::Settings::Set("notifications", {{"activityClass", "com.example.MainActivity"}});
    StartGame(At(2026, 12, 25, 9));
    Leave(At(2026, 12, 25, 10));
    Engine::Settings::Set("notifications", nlohmann::json::object());
    Return(At(2026, 12, 25, 11));
    Leave(At(2026, 12, 25, 12));
    const auto records = Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1]["title"], "Blossom Cup");
    EXPECT_EQ(records[1]["activityClass"], "com.example.MainActivity");
    EXPECT_EQ(records[3]["activityClass"], "com.qv.dribbleo.CorvelPlayerActivity");
}

}  // namespace

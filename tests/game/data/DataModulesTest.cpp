// The data modules against tables written into a temporary resource root and a real
// preference store: fresh install, saved progress, unlocking, crowns and the running
// total, the per-level analytics, the item selection rules and their fallbacks, the
// shop queries, the wheel table and the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameApp.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/DataModuleManager.h"
#include "game/data/DataStartup.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataModule.h"
#include "game/data/ShopDataModule.h"
#include "game/data/TurntableDataModule.h"
#include "DataFixtures.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

namespace {

using namespace Game;
using DataFixtures::Cells;
using Engine::PlayerPrefs;

// Sets the size of the level table and so the clamp limit, the last-level case and the star total
// of 30 * 3 = 90.
constexpr int kLevels = 30;

// Levels 1..30, each unlocked by the one before, except 1 and 4 (open from the start)
// and 6 (unlocked by level 3). Map = 100 + ID.
std::vector<Cells> LevelRows() {
    std::vector<Cells> rows;
    for (int id = 1; id <= kLevels; ++id) {
        // Level 1 gets prerequisite 0 from the subtraction itself, the same value level 4 is
        // given, and 0 means open from the start. Level 6 names level 3, so no level names level
        // 5, a gap the unlock tests rely on.
        int pre = id - 1;
        if (id == 4) pre = 0;
        if (id == 6) pre = 3;
        // The first cell is the ID, the third the map, the fourth the prerequisite, the sixth the
        // crown limits and the last the value read through guide(). The cells must follow the
        // schema's column order, because the writer pairs them by position.
        rows.push_back({std::to_string(id), std::to_string(id), std::to_string(100 + id), std::to_string(pre), "10",
                        "1,200;2,100;3,62.5", id <= 2 ? "1" : "0"});
    }
    return rows;
}

// Flowers 101 (default) 102 103; water 201, 202 (default, not first), 203; pens 301
// (default) 302; wheel prizes 401 (default) 402.
std::vector<Cells> ItemRows() {
    // The third cell is the kind (0 flower, 1 water, 2 pen, 4 wheel prize) and the last marks the
    // default. Kinds are interleaved and 202 is not the first water, so a query that takes the
    // first row or expects sorted IDs gives a wrong result.
    return {
        {"101", "daisy", "0", "Daisy", "Flower_Daisy", "1"},   {"102", "tulip", "0", "Tulip", "Flower_Tulip", "0"},
        {"201", "blue", "1", "Blue", "3DA5F5FF", "0"},         {"202", "pink", "1", "Pink", "FF7EB6FF", "1"},
        {"103", "rose", "0", "Rose", "Flower_Rose", "0"},      {"203", "green", "1", "Green", "4CD97BFF", "0"},
        {"301", "pencil", "2", "Pencil", "Pen_Pencil", "1"},   {"302", "crayon", "2", "Crayon", "Pen_Crayon", "0"},
        {"401", "spin", "4", "Spin", "Wheel_Spin", "1"},       {"402", "spin2", "4", "Spin2", "Wheel_Spin", "0"},
    };
}

std::vector<Cells> ShopRows() {
    // Cells are the entry's ID, the ID of the item it sells, the currency type and the price. The
    // waters are sold by entries 1, 3 and 6 in the order 202, 203, 201, so shop order differs from
    // item order.
    return {
        {"1", "202", "1", "200"}, {"2", "102", "1", "300"}, {"3", "203", "1", "400"},
        {"4", "302", "1", "500"}, {"5", "103", "1", "600"}, {"6", "201", "1", "700"},
    };
}

std::vector<Cells> WheelRows() {
    std::vector<Cells> rows;
    for (int id = 1; id <= 6; ++id) {
        // The last cell is the one num() reads, 20 times the ID, and the cell before it is 10
        // times the ID, so reading the neighbouring column would show at once.
        rows.push_back({std::to_string(id), "slot", id % 2 ? "3" : "1", "Slot", id % 2 ? "Wheel_Gold" : "FF7EB6FF",
                        std::to_string(10 * id), std::to_string(20 * id)});
    }
    return rows;
}

struct LogLine {
    Engine::LogLevel level;
    std::string text;
};

// What the modules told the parts above them.
struct Observed {
    // The gains are kept one by one and not summed, so a test can tell a single gain of 3 from
    // gains of 1 and 2.
    std::vector<int> starGains;
    int promptClears = 0;
    struct Event {
        std::string id, value;
        bool branch;
    };
    std::vector<Event> events;
    std::vector<int> refreshedLevels;

    // Reduces the recorded events to their IDs in the order sent, for tests that compare sequence
    // and count but not the values.
    std::vector<std::string> EventIds() const {
        std::vector<std::string> ids;
        for (const auto& e : events) ids.push_back(e.id);
        return ids;
    }
};

// Gives each test an empty resource root, an empty preference store, and recorders in place of the
// flow controller and the analytics. No table is written and no module is built until the test
// does so, which lets it store progress or leave tables out first.
class DataModulesTest : public ::testing::Test {
protected:
    DataModulesTest() {
        auto& hooks = DataModuleHooks::Instance();
        hooks.addStarNum = [this](int gain) { observed.starGains.push_back(gain); };
        hooks.clearPromptLine = [this] { ++observed.promptClears; };
        hooks.flurryLogEvent = [this](std::string_view id, std::string_view value, bool branch) {
            observed.events.push_back({std::string(id), std::string(value), branch});
        };
        // The handler is a member, so it is already built when the constructor body runs, though
        // it is declared last. The dispatcher is given this same object again when the listener is
        // removed.
        EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_RefreshLevelItem, refreshHandler);
        logId = Engine::Log::AddListener(
            [this](Engine::LogLevel level, const std::string& text) { log.push_back({level, text}); });
    }
    // Both listeners write into members of this fixture, so they are removed in the destructor
    // body, before those members are destroyed.
    ~DataModulesTest() override {
        Engine::Log::RemoveListener(logId);
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_RefreshLevelItem, refreshHandler);
    }

    void WriteAllTables() {
        DataFixtures::WriteTable(data.root(), "Level_Item", LevelRows());
        DataFixtures::WriteTable(data.root(), "ItemTemp_Award", ItemRows());
        DataFixtures::WriteTable(data.root(), "Shop_Shop", ShopRows());
        DataFixtures::WriteTable(data.root(), "Turntable_Award", WheelRows());
    }

    // A start of the game: every module built again over what is stored.
    DataModuleManager& Start() {
        // Builds new modules from the tables and the stored preferences. Module and item pointers
        // fetched before this call belong to the earlier run, so tests call Levels() or Items()
        // again after a restart.
        DataModuleManager::Instance().RegisterDataModule();
        return DataModuleManager::Instance();
    }
    std::shared_ptr<LevelDataModule> Levels() { return DataModuleManager::Instance().GetDataModule<LevelDataModule>(); }
    std::shared_ptr<ItemTempDataModule> Items() {
        return DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    }
    std::shared_ptr<ShopDataModule> Shop() { return DataModuleManager::Instance().GetDataModule<ShopDataModule>(); }

    // Looks for the text anywhere within a line of exactly the given level. The log is kept from
    // the fixture's construction on, so a line from an earlier step of the same test also counts.
    bool Logged(Engine::LogLevel level, const std::string& text) const {
        for (const auto& line : log) {
            if (line.level == level && line.text.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Declared first, so it is built before and destroyed after the other members: the store and
    // the root stay valid for as long as they exist.
    DataFixtures::DataRoot data;
    Observed observed;
    std::vector<LogLine> log;
    int logId = 0;
    EventHandler refreshHandler{this, "refresh",
                                [this](const EventData& arg) { observed.refreshedLevels.push_back(arg.Get<int>()); }};
};

// ---------------------------------------------------------------------------------------
// Levels

TEST_F(DataModulesTest, FreshInstallOpensOnlyLevelsWithoutPrerequisiteAndStoresEnteredFlags) {
    WriteAllTables();
    Start();
    auto levels = Levels();
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->listData.size(), static_cast<std::size_t>(kLevels));
    ASSERT_EQ(levels->list.size(), static_cast<std::size_t>(kLevels));

    for (const auto& item : levels->listData) {
        const int id = item->Data().ID();
        // Levels 1 and 4 are the two rows with prerequisite 0. With no stored maximum the rest
        // stay locked, since their prerequisites are 2 or more, or 1 for level 2.
        EXPECT_EQ(item->IsUnLock(), id == 1 || id == 4) << "level " << id;
        EXPECT_EQ(item->CrownCount(), 0);
        EXPECT_FALSE(item->IsEnterLevel());
        EXPECT_FALSE(item->IsPromptFirst());
        // The entered flag is written back at once, so the key exists from the first run.
        const std::string enterKey = "LevelEnterLevel_" + std::to_string(id) + "_";
        EXPECT_TRUE(PlayerPrefs::HasKey(enterKey)) << enterKey;
        EXPECT_EQ(PlayerPrefs::GetInt(enterKey, -1), 0);
        // The crown key differs from the entered flag: it is not stored until crowns are set.
        EXPECT_FALSE(PlayerPrefs::HasKey("LevelCrownCount_" + std::to_string(id) + "_"));
        EXPECT_EQ(item->SaveCrownKey(), "LevelCrownCount_" + std::to_string(id) + "_");
        EXPECT_EQ(item->SaveEnterLevelKey(), enterKey);
    }
    EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), 0);
    EXPECT_EQ(levels->NowSelectLevel(), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("NowSelectLevel_")) << "reading 0 as 1 is not persisted";
    EXPECT_FALSE(PlayerPrefs::HasKey("MaxUnLockLevel_"));
    EXPECT_EQ(levels->NowSelectLevelMapID(), 101);
    // With nothing stored the selection reads as 1, and the map follows from the table: 100 + 1 =
    // 101.
    ASSERT_TRUE(levels->GetSelectLevelData());
    EXPECT_EQ(levels->GetSelectLevelData()->Data().ID(), 1);
    EXPECT_EQ(levels->AllLevelStarNum(), kLevels * 3);
}

TEST_F(DataModulesTest, SavedProgressIsReadBackAtTheNextStart) {
    WriteAllTables();
    PlayerPrefs::SetInt("MaxUnLockLevel_", 5);
    PlayerPrefs::SetInt("NowSelectLevel_", 4);
    PlayerPrefs::SetInt("LevelCrownCount_3_", 2);
    PlayerPrefs::SetInt("LevelEnterLevel_2_", 1);
    // Any stored number other than 1 counts as not entered, and the check further down shows that
    // loading replaces this 2 with 0.
    PlayerPrefs::SetInt("LevelEnterLevel_3_", 2);  // only 1 reads as true
    Start();
    auto levels = Levels();
    for (const auto& item : levels->listData) {
        const int id = item->Data().ID();
        // A level is open when its prerequisite is at most the stored maximum of 5. Level 6 needs
        // 3 and is open, level 7 needs 6 and is not.
        EXPECT_EQ(item->IsUnLock(), id <= 6) << "level " << id;
    }
    EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), 5);
    EXPECT_EQ(levels->NowSelectLevel(), 4);
    EXPECT_EQ(levels->NowSelectLevelMapID(), 104);
    EXPECT_EQ(levels->GetDataByID(3)->CrownCount(), 2);
    EXPECT_TRUE(levels->GetDataByID(2)->IsEnterLevel());
    EXPECT_FALSE(levels->GetDataByID(3)->IsEnterLevel());
    EXPECT_EQ(PlayerPrefs::GetInt("LevelEnterLevel_3_", -1), 0) << "written back as read";

    // The setter writes the preference itself; no separate save step is needed.
    levels->GetDataByID(7)->SetIsEnterLevel(true);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelEnterLevel_7_", -1), 1);
}

TEST_F(DataModulesTest, WinningALevelUnlocksTheLevelThatNamesIt) {
    WriteAllTables();
    Start();
    auto levels = Levels();

    // One win stores the crowns, raises the maximum and unlocks the level whose prerequisite it
    // is. Each change to a level sends its own refresh event, which the list checks in order.
    levels->OnLevelPassed(1, 2);
    EXPECT_TRUE(levels->GetDataByID(2)->IsUnLock());
    EXPECT_EQ(observed.refreshedLevels, (std::vector<int>{1, 2})) << "crowns of 1, then the unlock of 2";
    EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("MaxUnLockLevel_", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("ranking_score", -1), 1) << "no promotion hook: the key is written directly";
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCrownCount_1_", -1), 2);

    // Level 6 is unlocked by level 3, so winning 5 unlocks nothing in memory...
    observed.refreshedLevels.clear();
    // The live unlock looks for a level that names the one just won, and none names 5. The maximum
    // still rises to 5, which is what the restart below works from.
    levels->OnLevelPassed(5, 1);
    EXPECT_FALSE(levels->GetDataByID(6)->IsUnLock());
    EXPECT_EQ(observed.refreshedLevels, (std::vector<int>{5}));
    // ...but the next start derives it from the highest passed level (5 >= 3).
    Start();
    EXPECT_TRUE(Levels()->GetDataByID(6)->IsUnLock());
    EXPECT_TRUE(Levels()->GetDataByID(2)->IsUnLock());
    // Level 7 needs 6, more than the stored 5, so a restart opens no more than the maximum allows.
    EXPECT_FALSE(Levels()->GetDataByID(7)->IsUnLock());

    // A lower level won later does not lower the maximum.
    Levels()->OnLevelPassed(2, 3);
    EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("MaxUnLockLevel_", -1), 5);
}

TEST_F(DataModulesTest, WinningTheLastLevelRaisesTheMaximumAndUnlocksNothing) {
    WriteAllTables();
    // Starts one win short of the end. Level 30 needs 29, so every level is already open and a
    // wrongly unlocked or locked one would show in the comparison below.
    PlayerPrefs::SetInt("MaxUnLockLevel_", kLevels - 1);
    int rankingScore = -1;
    // Installed before Start so that the win goes through it. With this hook set, the module
    // leaves the ranking_score key alone, the opposite of the direct write in the earlier win
    // test.
    DataModuleHooks::Instance().updateRankingScore = [&rankingScore](int score) { rankingScore = score; };
    Start();
    auto levels = Levels();
    std::vector<bool> before;
    for (const auto& item : levels->listData) before.push_back(item->IsUnLock());

    levels->OnLevelPassed(kLevels, 3);
    EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), kLevels);
    EXPECT_EQ(rankingScore, kLevels);
    EXPECT_FALSE(PlayerPrefs::HasKey("ranking_score")) << "the promotion hook stores it";
    EXPECT_EQ(observed.refreshedLevels, (std::vector<int>{kLevels}));
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(levels->listData[i]->IsUnLock(), before[i]);
}

// One sequence of wins on a single level. The gains are the positive differences between each win
// and the crowns held just before it, not the best result so far.
struct CrownCase {
    const char* name;
    std::vector<int> wins;
    std::vector<int> gains;  // what the running total received
    int shown;               // crowns the level shows afterwards
};

class CrownTest : public DataModulesTest, public ::testing::WithParamInterface<CrownCase> {};

TEST_P(CrownTest, LevelKeepsItsLatestWinAndTheTotalOnlyGrows) {
    WriteAllTables();
    Start();
    // For 3, 1, 2 the level goes from 0 to 3 (gain 3), down to 1 (no gain) and up to 2 (gain 1).
    // The total received is 4, although the level ends with 2 crowns.
    for (int crowns : GetParam().wins) Levels()->OnLevelPassed(3, crowns);
    EXPECT_EQ(observed.starGains, GetParam().gains);
    EXPECT_EQ(Levels()->GetDataByID(3)->CrownCount(), GetParam().shown);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCrownCount_3_", -1), GetParam().shown);
    // The restart reads the latest count from the store, so a lower later win also replaces the
    // higher one there.
    Start();
    EXPECT_EQ(Levels()->GetDataByID(3)->CrownCount(), GetParam().shown) << "persisted";
}

INSTANTIATE_TEST_SUITE_P(
    Wins, CrownTest,
    ::testing::Values(CrownCase{"ThreeThenOne", {3, 1}, {3}, 1}, CrownCase{"OneThenThree", {1, 3}, {1, 2}, 3},
                      CrownCase{"TwoTwice", {2, 2}, {2}, 2}, CrownCase{"Rising", {1, 2, 3}, {1, 1, 1}, 3},
                      CrownCase{"ThreeOneTwo", {3, 1, 2}, {3, 1}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The crown-upgrade video after a two-crown win: raising the recorded win ends where one
// win with the higher count would have ended, whatever the level held before.
struct RaiseCase {
    const char* name;
    std::vector<int> earlier;  // earlier wins of the level
    int total;                 // the running total afterwards
};

class RaiseTest : public DataModulesTest, public ::testing::WithParamInterface<RaiseCase> {};

// A raise is measured from what the level held before its last win. After {3}, the win with 2
// gains nothing, and the raise to 3 must add nothing either, although 2 to 3 looks like a gain.
// After {3, 1} the total is 3, then 4 with the win, then 5, as a direct win with 3 would have
// given 3 + 2.
TEST_P(RaiseTest, RaisingTheLastWinCountsItOnceWithTheHigherCrowns) {
    WriteAllTables();
    Start();
    for (int crowns : GetParam().earlier) Levels()->OnLevelPassed(3, crowns);
    Levels()->OnLevelPassed(3, 2);
    // Marks how many events the wins have sent, so the raise can be shown to add exactly one and
    // not a second set of win events.
    const std::size_t eventsAtWin = observed.events.size();
    Levels()->RaiseLastWin(3, 3);
    int total = 0;
    for (int gain : observed.starGains) total += gain;
    EXPECT_EQ(total, GetParam().total);
    EXPECT_EQ(Levels()->GetDataByID(3)->CrownCount(), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCrownCount_3_", -1), 3);
    ASSERT_EQ(observed.events.size(), eventsAtWin + 1) << "only the crown event of the raise";
    EXPECT_EQ(observed.events.back().id, "Level_Succeed_Star_Three");
    EXPECT_EQ(observed.events.back().value, "3");
    EXPECT_EQ(observed.refreshedLevels.back(), 3) << "the level list shows the new crowns";

    // Nothing is raised twice, nor lowered.
    const std::size_t gains = observed.starGains.size();
    // The first call repeats the count the level already has, the second asks for fewer. Neither
    // may send a gain or an event or change the crowns.
    Levels()->RaiseLastWin(3, 3);
    Levels()->RaiseLastWin(3, 2);
    EXPECT_EQ(observed.starGains.size(), gains);
    EXPECT_EQ(observed.events.size(), eventsAtWin + 1);
    EXPECT_EQ(Levels()->GetDataByID(3)->CrownCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Raises, RaiseTest,
    ::testing::Values(RaiseCase{"FirstWin", {}, 3}, RaiseCase{"AfterOne", {1}, 3}, RaiseCase{"AfterTwo", {2}, 3},
                      RaiseCase{"AfterThree", {3}, 3}, RaiseCase{"AfterThreeThenOne", {3, 1}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataModulesTest, ARaiseWithoutItsWinInThisRunIsRecordedAsTheWin) {
    WriteAllTables();
    Start();
    Levels()->OnLevelPassed(2, 2);
    // The module remembers which level was won last, here level 2, so there is no win of level 3
    // to correct. It warns and treats the raise as a full win, so the crowns are not lost.
    Levels()->RaiseLastWin(3, 3);  // the last win was another level's
    EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "no win of level 3 to raise"));
    EXPECT_EQ(Levels()->GetDataByID(3)->CrownCount(), 3);
    EXPECT_EQ(observed.starGains, (std::vector<int>{2, 3}));
    const auto ids = observed.EventIds();
    // One count event comes from level 2 and the other from the raise, which also lifts the
    // maximum to 3 as a win does.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "Level_SucceedCount"), 2) << "recorded as a win";
    EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), 3);

    // The remembered win lives in memory and ends with the run. The raise is then recorded as a
    // win with 3 crowns on a level that holds 3, so the gain is 0 and no call reaches the total.
    Start();  // a new run knows no win to raise
    Levels()->RaiseLastWin(3, 3);
    EXPECT_EQ(observed.starGains, (std::vector<int>{2, 3})) << "the level already holds three";
    // An ID outside the table is logged and ignored, with no win recorded for it.
    Levels()->RaiseLastWin(99, 3);
    EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "RaiseLastWin for level 99"));
}

TEST_F(DataModulesTest, SetLevelCrownDirectlyAddsOnlyTheGain) {
    WriteAllTables();
    Start();
    // The first call gains 2, the second 0, and the third lowers the level to 0 without taking
    // anything from the total. The refresh event is sent each time, even when the crowns did not
    // change.
    Levels()->SetLevelCrown(8, 2);
    Levels()->SetLevelCrown(8, 2);
    Levels()->SetLevelCrown(8, 0);
    EXPECT_EQ(observed.starGains, (std::vector<int>{2}));
    EXPECT_EQ(Levels()->GetDataByID(8)->CrownCount(), 0);
    EXPECT_EQ(observed.refreshedLevels, (std::vector<int>{8, 8, 8}));
}

// A level number, and whether its first win sends an event named after that level. Of the levels
// tried, 1, 5, 10 and 20 do; 7, 25 and 30 do not.
struct AnalyticsCase {
    int level;
    bool perLevelEvent;
};

class PerLevelAnalyticsTest : public DataModulesTest, public ::testing::WithParamInterface<AnalyticsCase> {};

TEST_P(PerLevelAnalyticsTest, FirstWinStoresTheOnceKeyAndReportsOnlyChosenLevels) {
    WriteAllTables();
    const int level = GetParam().level;
    const std::string key = "Level_" + std::to_string(level) + "_SucceedNum";
    Start();
    Levels()->OnLevelPassed(level, 3);
    // The once-key is stored for levels without their own event too, so the key alone does not
    // show that an event was sent.
    EXPECT_EQ(PlayerPrefs::GetInt(key, -1), 1);

    std::vector<std::string> expected;
    // When it is sent, the level's own event comes before the general ones, and its ID is the same
    // text as the preference key. The whole sequence is compared, so the order matters.
    if (GetParam().perLevelEvent) expected.push_back(key);
    expected.insert(expected.end(), {"Level_SucceedNum", "Level_SucceedCount", "Level_Succeed_Star_Three"});
    EXPECT_EQ(observed.EventIds(), expected);
    for (const auto& e : observed.events) {
        EXPECT_EQ(e.value, std::to_string(level)) << e.id;
        EXPECT_TRUE(e.branch) << e.id;
    }

    // The second win: no once-event, no first-win event (the level has crowns now).
    observed.events.clear();
    Levels()->OnLevelPassed(level, 2);
    EXPECT_EQ(observed.EventIds(), (std::vector<std::string>{"Level_SucceedCount", "Level_Succeed_Star_Two"}));
    // The once-key survives a restart.
    Start();
    observed.events.clear();
    // After the restart the level still has its stored crowns and once-key, so this third win
    // sends just the count and the star event.
    Levels()->OnLevelPassed(level, 1);
    EXPECT_EQ(observed.EventIds(), (std::vector<std::string>{"Level_SucceedCount", "Level_Succeed_Star_One"}));
}

INSTANTIATE_TEST_SUITE_P(Levels, PerLevelAnalyticsTest,
                         ::testing::Values(AnalyticsCase{1, true}, AnalyticsCase{5, true}, AnalyticsCase{7, false},
                                           AnalyticsCase{10, true}, AnalyticsCase{20, true},
                                           AnalyticsCase{25, false}, AnalyticsCase{30, false}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(DataModulesTest, FirstWinEventFollowsTheStoredCrownsNotTheOnceKey) {
    WriteAllTables();
    // The once-key is set while the level has no crowns, which separates the two conditions. The
    // level's own event is held back by the key, but Level_SucceedNum is still sent because the
    // stored crowns are 0.
    PlayerPrefs::SetInt("Level_10_SucceedNum", 1);  // sent in an earlier run
    Start();
    Levels()->OnLevelPassed(10, 1);
    EXPECT_EQ(observed.EventIds(),
              (std::vector<std::string>{"Level_SucceedNum", "Level_SucceedCount", "Level_Succeed_Star_One"}));
}

TEST_F(DataModulesTest, UnknownLevelIsLoggedAndChangesNothing) {
    WriteAllTables();
    Start();
    // Takes IDs below the table, the first one past its end, and one far outside. Both calls must
    // warn and return before they store, count or announce anything, as the checks after the loop
    // show.
    for (int id : {0, -3, kLevels + 1, 99}) {
        Levels()->OnLevelPassed(id, 3);
        Levels()->SetLevelCrown(id, 2);
        EXPECT_FALSE(PlayerPrefs::HasKey("Level_" + std::to_string(id) + "_SucceedNum"));
        EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "OnLevelPassed for level " + std::to_string(id)));
        EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "SetLevelCrown for level " + std::to_string(id)));
    }
    EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("MaxUnLockLevel_"));
    EXPECT_TRUE(observed.events.empty());
    EXPECT_TRUE(observed.starGains.empty());
    EXPECT_TRUE(observed.refreshedLevels.empty());
}

TEST_F(DataModulesTest, SelectionIsClampedToTheLastLevelAndClearsABoughtHintOnChange) {
    WriteAllTables();
    Start();
    auto levels = Levels();
    // 40 is cut to the last ID, 30, and the cut value is what gets stored. The selection changed
    // from 1, so the hint is cleared once.
    levels->SetNowSelectLevel(kLevels + 10);
    EXPECT_EQ(levels->NowSelectLevel(), kLevels);
    EXPECT_EQ(PlayerPrefs::GetInt("NowSelectLevel_", -1), kLevels);
    EXPECT_EQ(observed.promptClears, 1);

    levels->SetNowSelectLevel(kLevels);  // the same level: the hint stays
    EXPECT_EQ(observed.promptClears, 1);
    levels->SetNowSelectLevel(3);
    // A real change clears the hint again, so the count goes to 2; the map follows the new
    // selection as 100 + 3.
    EXPECT_EQ(observed.promptClears, 2);
    EXPECT_EQ(levels->NowSelectLevelMapID(), 103);
    Start();
    EXPECT_EQ(Levels()->NowSelectLevel(), 3);
}

TEST_F(DataModulesTest, SelectingALevelOutsideTheTableGivesNoMapInsteadOfACrash) {
    WriteAllTables();
    Start();
    // The value is taken as given, so code that uses the selection must cope with an empty item
    // and with map 0, which stands for no map.
    Levels()->SetNowSelectLevel(-2);  // no lower clamp
    EXPECT_EQ(Levels()->NowSelectLevel(), -2);
    EXPECT_FALSE(Levels()->GetSelectLevelData());
    EXPECT_EQ(Levels()->NowSelectLevelMapID(), 0);
    EXPECT_TRUE(Logged(Engine::LogLevel::Info, "selected level -2 is not in Level_Item"));
}

TEST_F(DataModulesTest, BinarySearchFindsEveryRowOfASparseTable) {
    std::vector<Cells> rows;
    // The IDs leave gaps and start and end unevenly, so row position and ID differ after the first
    // row. A lookup that used the ID as an index would fail here.
    const std::vector<int> ids = {1, 3, 4, 8, 20, 21, 50};
    for (int id : ids) rows.push_back({std::to_string(id), std::to_string(id), "1", "0", "0", "1,10", "0"});
    DataFixtures::WriteTable(data.root(), "Level_Item", rows);
    // Only the level table is written.
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/ItemTemp_Award not Find", 1);
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/Shop_Shop not Find", 1);
    Start();
    auto levels = Levels();
    for (int id : ids) {
        ASSERT_TRUE(levels->GetDataByID(id)) << id;
        EXPECT_EQ(levels->GetDataByID(id)->Data().ID(), id);
    }
    // Probes before the first ID, inside each gap, next to existing IDs on both sides, and past
    // the last. These are the places where a binary search goes wrong by one.
    for (int id : {0, 2, 5, 7, 9, 19, 22, 49, 51, -1}) EXPECT_FALSE(levels->GetDataByID(id)) << id;
}

TEST_F(DataModulesTest, MissingLevelTableLeavesNoLevelsAndNothingBreaks) {
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/Level_Item not Find", 1);
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/ItemTemp_Award not Find", 1);
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/Shop_Shop not Find", 1);
    Start();  // no tables at all
    auto levels = Levels();
    ASSERT_TRUE(levels);
    EXPECT_TRUE(levels->listData.empty());
    EXPECT_EQ(levels->AllLevelStarNum(), 0);
    EXPECT_FALSE(levels->GetDataByID(1));
    // The clamp needs a last level. With an empty list the number is kept as given, and since no
    // row matches it the map is 0.
    levels->SetNowSelectLevel(5);  // nothing to clamp against
    EXPECT_EQ(levels->NowSelectLevel(), 5);
    EXPECT_EQ(levels->NowSelectLevelMapID(), 0);
    levels->OnLevelPassed(1, 3);
    EXPECT_TRUE(observed.events.empty());
    ASSERT_TRUE(Items());
    // Even the fallback to the first item of the list has nothing to return here, so both queries
    // give an empty pointer and callers must check it.
    EXPECT_FALSE(Items()->GetNormalData(ItemTempType::Water));
    EXPECT_FALSE(Items()->GetSelectData(ItemTempType::Pen));
}

TEST_F(DataModulesTest, WithoutHooksTheCallsAreLoggedAtInfoLevel) {
    WriteAllTables();
    // Replaces the whole hook set after the fixture filled it, so a call to the flow controller or
    // the analytics finds no receiver.
    DataModuleHooks::Instance() = {};  // none of the fixture's hooks
    Start();
    Levels()->OnLevelPassed(10, 3);
    // 4 differs from the default selection of 1, which is needed to reach the call that clears the
    // hint.
    Levels()->SetNowSelectLevel(4);
    EXPECT_TRUE(Logged(Engine::LogLevel::Info, "no flow controller to add 3 to the crown total"));
    EXPECT_TRUE(Logged(Engine::LogLevel::Info, "no flow controller to clear the hint-line flag"));
    EXPECT_TRUE(Logged(Engine::LogLevel::Info, "no analytics for event Level_10_SucceedNum = 10"));
    EXPECT_TRUE(Logged(Engine::LogLevel::Info, "no analytics for event Level_Succeed_Star_Three = 10"));
    // The crowns are stored by the module itself, so progress does not depend on the hooks being
    // there.
    EXPECT_EQ(Levels()->GetDataByID(10)->CrownCount(), 3);
}

// ---------------------------------------------------------------------------------------
// The Crown column

struct CrownParseCase {
    const char* text;
    std::map<int, float> expected;
    bool warns;
};

// Pieces are split at semicolons and judged one at a time: a bad piece is dropped with a warning
// and the good ones stay. In "1,5;bad;2,x;3" just 1 = 5 survives. Empty pieces are skipped
// silently, and "1,72,5" is refused whole, not shortened to 72. Text such as inf and nan is no
// valid limit either.
TEST(LevelCrownParse, PiecesKeysAndNumbers) {
    const CrownParseCase cases[] = {
        {"1,200;2,100;3,72.5", {{1, 200.f}, {2, 100.f}, {3, 72.5f}}, false},
        {";;1,5;", {{1, 5.f}}, false},
        {"", {}, false},
        {"1,5;1,7", {{1, 7.f}}, false},  // a repeated key keeps the last value
        {"3,-0.25;2,1e2", {{2, 100.f}, {3, -0.25f}}, false},
        {"1,5;bad;2,x;3", {{1, 5.f}}, true},
        {"1,72,5", {}, true},  // a decimal comma is not a number here
        {"1, 5", {}, true},
        {"x,5;2,6", {{2, 6.f}}, true},
        {"1,inf;2,nan", {}, true},
    };
    for (const auto& c : cases) {
        // A new catcher for each case, so a warning from one text cannot count for the next.
        TestSupport::LogCatcher catcher;
        // The second argument is a label that goes into the warning, so the message says which row
        // holds the bad piece. The expected numbers are exact in binary, so comparing floats for
        // equality works.
        EXPECT_EQ(LevelDataItem::ParseCrown(c.text, "Level_Item 9"), c.expected) << c.text;
        EXPECT_EQ(catcher.Contains("Level_Item 9: Crown piece"), c.warns) << c.text;
    }
}

// Switches LC_NUMERIC to a decimal-comma locale for its lifetime: an installed one, or
// one compiled into a temporary folder with localedef.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        // Passing a null locale asks for the current one without changing it. The answer is copied
        // into a string, since a later setlocale call may overwrite the text it points to.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        saved = current ? current : "C";
        if (const char* old = std::getenv("LOCPATH")) savedLocPath = old;
        // The first installed name that setlocale accepts ends the constructor. Building a locale
        // is the slower way and is used when none of the four exists.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name)) return;
        }
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir.path() / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        // On failure the locale stays as it was and Active() returns false, so the test can skip
        // itself.
        if (std::system(command.c_str()) != 0) return;
        // LOCPATH tells the C library where to look for compiled locales, so it has to be set
        // before the setlocale call that names the new one.
        setenv("LOCPATH", dir.path().c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    // The body runs before the members are destroyed, so the program has left the built locale and
    // its folder by the time the folder goes away.
    ~DecimalCommaLocale() {
        std::setlocale(LC_NUMERIC, saved.c_str());
        if (savedLocPath.empty()) {
            unsetenv("LOCPATH");
        } else {
            setenv("LOCPATH", savedLocPath.c_str(), 1);
        }
    }
    // The C library now reads "72.5" as 72.
    bool Active() const { return std::strtod("72.5", nullptr) == 72.0; }

private:
    TempDir dir{"inkbloom-locale"};
    std::string saved;
    std::string savedLocPath;
};

TEST(LevelCrownParse, IndependentOfTheNumberLocale) {
    std::map<int, float> crowns;
    {
        // The inner block limits the changed locale to the parse. Skipping returns from the test,
        // and the destructor still restores the old setting on that way out.
        DecimalCommaLocale locale;
        if (!locale.Active()) GTEST_SKIP() << "no decimal-comma locale is installed and localedef cannot build one";
        crowns = LevelDataItem::ParseCrown("1,240;3,72.5", "Level_Item 5");
    }
    // A parser that used the locale's decimal sign would give 72 for key 3, or refuse the piece.
    EXPECT_EQ(crowns, (std::map<int, float>{{1, 240.f}, {3, 72.5f}}));
}

TEST_F(DataModulesTest, ItemsCarryTheParsedCrownLimits) {
    WriteAllTables();
    Start();
    // The limits come from the cell "1,200;2,100;3,62.5", which LevelRows gives to each level.
    EXPECT_EQ(Levels()->GetDataByID(5)->dicCrown, (std::map<int, float>{{1, 200.f}, {2, 100.f}, {3, 62.5f}}));
    EXPECT_EQ(Levels()->GetDataByID(1)->Data().guide(), 1);
}

// ---------------------------------------------------------------------------------------
// Items

TEST_F(DataModulesTest, FreshInstallOwnsAndSelectsEachKindsDefault) {
    WriteAllTables();
    Start();
    auto items = Items();
    ASSERT_EQ(items->listData.size(), ItemRows().size());
    for (const auto& item : items->listData) {
        const int id = item->Data().ID();
        const bool isDefault = item->Data().IsNormar() == 1;
        EXPECT_EQ(item->IsHave(), isDefault) << id;
        // The wheel kind has a default that is owned but not selected: item 401 is had from the
        // start, yet its select flag stays false.
        EXPECT_EQ(item->IsSelect(), isDefault && item->Type() != ItemTempType::Turntable) << id;
        const std::string haveKey = "Player_IsHave_" + std::to_string(id);
        EXPECT_EQ(item->IsHaveKey(), haveKey);
        EXPECT_EQ(PlayerPrefs::GetInt(haveKey, -1), isDefault ? 1 : 0) << "written back: " << haveKey;
    }
    // The first start also stores the chosen IDs. Water gives 202, the marked default, and not
    // 201, which comes first in the table.
    EXPECT_EQ(PlayerPrefs::GetInt("Player_Select_Flower_ID_", -1), 101);
    EXPECT_EQ(PlayerPrefs::GetInt("Player_Select_Water_ID_", -1), 202);
    EXPECT_EQ(PlayerPrefs::GetInt("Player_Select_Pen_ID_", -1), 301);
    EXPECT_EQ(items->GetSelectData(ItemTempType::Flower)->Data().ID(), 101);
    EXPECT_EQ(items->GetSelectData(ItemTempType::Water)->Data().ID(), 202);
    EXPECT_EQ(items->GetSelectData(ItemTempType::Pen)->Data().ID(), 301);
    EXPECT_EQ(items->GetDataByID(401)->IsHave(), true);
    EXPECT_EQ(items->GetDataByID(402)->IsHave(), false);
}

TEST_F(DataModulesTest, StoredSelectionsAndOwnershipAreRestored) {
    WriteAllTables();
    // A stored choice means this is no first start. The module then follows the stored IDs and no
    // longer gives the default of that kind away.
    PlayerPrefs::SetInt("Player_Select_Water_ID_", 203);
    PlayerPrefs::SetInt("Player_IsHave_203", 1);
    Start();
    auto items = Items();
    EXPECT_TRUE(items->GetDataByID(203)->IsSelect());
    EXPECT_TRUE(items->GetDataByID(203)->IsHave());
    EXPECT_FALSE(items->GetDataByID(202)->IsSelect()) << "the default is not selected when a choice is stored";
    EXPECT_FALSE(items->GetDataByID(202)->IsHave()) << "and not given for free again";
    EXPECT_EQ(items->GetSelectData(ItemTempType::Water)->Data().ID(), 203);
}

TEST_F(DataModulesTest, AStoredSelectionNoItemOfTheKindHasFallsBackToTheDefault) {
    WriteAllTables();
    // 101 is a flower, 999 is nothing: neither is a water colour or a pen.
    PlayerPrefs::SetInt("Player_Select_Water_ID_", 101);
    PlayerPrefs::SetInt("Player_Select_Pen_ID_", 999);
    Start();
    auto items = Items();
    // No item of the kind gets its flag set, yet GetSelectData still answers with the default.
    // Code that needs the item in use should ask the query, not look for a flag.
    for (const auto& item : items->GetDataListByType(ItemTempType::Water)) EXPECT_FALSE(item->IsSelect());
    for (const auto& item : items->GetDataListByType(ItemTempType::Pen)) EXPECT_FALSE(item->IsSelect());
    EXPECT_EQ(items->GetSelectData(ItemTempType::Water)->Data().ID(), 202);
    EXPECT_EQ(items->GetSelectData(ItemTempType::Pen)->Data().ID(), 301);
    EXPECT_TRUE(items->GetDataByID(101)->IsSelect()) << "the flower selection is untouched";
}

TEST_F(DataModulesTest, KindWithoutADefaultFallsBackToTheFirstItemOfTheList) {
    // Water has a default, pens have rows but no default, and flowers have no row. This leads both
    // of the latter to the last fallback.
    DataFixtures::WriteTable(data.root(), "ItemTemp_Award",
                             {{"201", "blue", "1", "Blue", "3DA5F5FF", "1"},
                              {"301", "pencil", "2", "Pencil", "Pen_Pencil", "0"},
                              {"302", "crayon", "2", "Crayon", "Pen_Crayon", "0"}});
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/Level_Item not Find", 1);
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/Shop_Shop not Find", 1);
    Start();
    auto items = Items();
    // The last fallback is the first row of the list, here a water item for a pen. Callers cannot
    // rely on the returned item being of the kind they asked for.
    EXPECT_EQ(items->GetNormalData(ItemTempType::Pen)->Data().ID(), 201) << "whatever its kind";
    EXPECT_EQ(items->GetSelectData(ItemTempType::Pen)->Data().ID(), 201);
    EXPECT_EQ(items->GetNormalData(ItemTempType::Flower)->Data().ID(), 201);
    // The query by type has no such fallback and returns an empty pointer. The next check shows
    // that a fallback selection is not written to the store either.
    EXPECT_FALSE(items->GetDataByType(ItemTempType::Flower));
    EXPECT_FALSE(PlayerPrefs::HasKey("Player_Select_Pen_ID_"));
}

TEST_F(DataModulesTest, ItemQueriesWalkTheTableInOrder) {
    WriteAllTables();
    Start();
    auto items = Items();
    std::vector<int> waters;
    for (const auto& item : items->GetDataListByType(ItemTempType::Water)) waters.push_back(item->Data().ID());
    // The result follows the table, where 203 stands after the flower 103, and other kinds in
    // between are left out.
    EXPECT_EQ(waters, (std::vector<int>{201, 202, 203}));
    EXPECT_EQ(items->GetDataByType(ItemTempType::Flower)->Data().ID(), 101);
    EXPECT_EQ(items->GetDataByType(ItemTempType::Turntable)->Data().ID(), 401);
    EXPECT_FALSE(items->GetDataByID(12345));
    EXPECT_EQ(items->GetDataByID(203)->Data().Icon(), "4CD97BFF");

    // A new list each time: changing it does not change the module.
    auto flowers = items->GetDataListByType(ItemTempType::Flower);
    flowers.clear();
    EXPECT_EQ(items->GetDataListByType(ItemTempType::Flower).size(), 3u);
}

TEST_F(DataModulesTest, OwnershipWritesThroughAndSelectionStaysInMemory) {
    WriteAllTables();
    Start();
    auto item = Items()->GetDataByID(102);
    item->SetIsHave(true);
    EXPECT_EQ(PlayerPrefs::GetInt("Player_IsHave_102", -1), 1);
    // The flag is changed in memory and the stored ID stays 101. Whoever changes the selection
    // must also write the key, or the choice is gone at the next start.
    item->SetIsSelect(true);
    EXPECT_EQ(PlayerPrefs::GetInt("Player_Select_Flower_ID_", -1), 101) << "the shop writes the selection key";
    Start();
    EXPECT_TRUE(Items()->GetDataByID(102)->IsHave());
    // Ownership of 102 came back from its own key, while the selection was rebuilt from the stored
    // 101.
    EXPECT_FALSE(Items()->GetDataByID(102)->IsSelect());
}

TEST_F(DataModulesTest, IsGetAllItemAsksTheItemModule) {
    WriteAllTables();
    // Connects the question in CommonTools to the item module. Before the modules are built there
    // is nothing to ask, and the answer is false.
    InstallDataStartup();
    EXPECT_FALSE(CommonTools::IsGetAllItem()) << "no modules yet";
    Start();
    EXPECT_FALSE(CommonTools::IsGetAllItem());
    // Gives away everything except the wheel prize 402, so the next answer depends on that one
    // item. Owning it turns the answer to true.
    for (const auto& item : Items()->listData) {
        if (item->Data().ID() != 402) item->SetIsHave(true);
    }
    EXPECT_FALSE(CommonTools::IsGetAllItem()) << "a wheel prize counts too";
    Items()->GetDataByID(402)->SetIsHave(true);
    EXPECT_TRUE(CommonTools::IsGetAllItem());
}

// ---------------------------------------------------------------------------------------
// Shop and wheel

TEST_F(DataModulesTest, ShopListsEntriesByTheKindOfWhatTheySell) {
    WriteAllTables();
    Start();
    auto shop = Shop();
    ASSERT_EQ(shop->listData.size(), 6u);
    // Turns entries into their IDs, so the checks compare both the members of a list and their
    // order.
    auto ids = [](const std::vector<ShopDataModule::ItemPtr>& entries) {
        std::vector<int> out;
        for (const auto& e : entries) out.push_back(e->Data().ID());
        return out;
    };
    // The kind is not in the shop row; it is that of the sold item. Entry 1 sells 202, a water, so
    // entry 1 is listed here, and the list keeps shop order.
    EXPECT_EQ(ids(shop->GetDataListByType(ItemTempType::Water)), (std::vector<int>{1, 3, 6}));
    EXPECT_EQ(ids(shop->GetDataListByType(ItemTempType::Flower)), (std::vector<int>{2, 5}));
    EXPECT_EQ(ids(shop->GetDataListByType(ItemTempType::Pen)), (std::vector<int>{4}));
    EXPECT_TRUE(shop->GetDataListByType(ItemTempType::Turntable).empty());

    EXPECT_EQ(shop->GetDataByID(4)->Data().Price(), 500);
    EXPECT_EQ(shop->GetDataByID(4)->Type(), ItemType::Gold);
    EXPECT_EQ(shop->GetDataByIndex(0)->Data().ID(), 1);
    EXPECT_EQ(shop->GetDataByIndex(5)->Data().ID(), 6);
    // Indices run from 0 to 5 for the six entries. One past the end and a negative index give an
    // empty pointer.
    EXPECT_FALSE(shop->GetDataByIndex(6));
    EXPECT_FALSE(shop->GetDataByIndex(-1));
    EXPECT_FALSE(shop->GetDataByID(77));
    EXPECT_EQ(shop->GetDataByItemID(103)->Data().ID(), 5);

    // An item that is not for sale gives an empty pointer and an info line with its ID, so the
    // miss can be traced.
    EXPECT_FALSE(shop->GetDataByItemID(999));
    EXPECT_TRUE(Logged(Engine::LogLevel::Info, "itemID = 999"));
}

TEST_F(DataModulesTest, WheelTableIsReadWhenTheWheelFirstAsks) {
    // The wheel table is left out on purpose at this point. Start must get by without it and
    // without an error line for it.
    DataFixtures::WriteTable(data.root(), "Level_Item", LevelRows());
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/ItemTemp_Award not Find", 1);
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/Shop_Shop not Find", 1);
    Start();
    auto wheel = DataModuleManager::Instance().GetDataModule<TurntableDataModule>();
    ASSERT_TRUE(wheel);
    // Written after start-up: found, because nothing read it yet.
    DataFixtures::WriteTable(data.root(), "Turntable_Award", WheelRows());
    const auto& rows = wheel->GetAllItems();
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)]->ID(), i + 1);
    // Equal addresses show that the second call neither reads the file again nor builds a new
    // list, so a held reference stays usable between calls.
    EXPECT_EQ(&wheel->GetAllItems(), &rows) << "the table's own list";
    // Index 3 is the row with ID 4, and its last cell is 20 * 4 = 80.
    EXPECT_EQ(rows[3]->num(), 80);
}

// ---------------------------------------------------------------------------------------
// Registry

class CountingModule : public DataModule {
public:
    explicit CountingModule(std::vector<std::string>& journal, std::string tag) : journal(journal), tag(std::move(tag)) {}
    void OnRegister() override { journal.push_back("register " + tag); }
    void OnUnregister() override { journal.push_back("unregister " + tag); }

private:
    std::vector<std::string>& journal;
    std::string tag;
};

TEST_F(DataModulesTest, RegistryKeysModulesByClassNameAndTellsThem) {
    auto& manager = DataModuleManager::Instance();
    std::vector<std::string> journal;
    auto first = std::make_shared<CountingModule>(journal, "a");
    auto second = std::make_shared<CountingModule>(journal, "b");
    EXPECT_EQ(first->GetName(), "CountingModule");

    manager.Register(first);
    // Both objects have the class name CountingModule, so they share one key. The old module hears
    // "unregister" before the new one hears "register", and two are not active at once.
    manager.Register(second);  // replaces the first, which is told first
    EXPECT_EQ(manager.GetDataModule<CountingModule>(), second);
    EXPECT_FALSE(manager.GetDataModule<LevelDataModule>());
    // The argument supplies just the name. What is removed is the second module, stored under it,
    // so the journal says "unregister b" although the first was passed in.
    manager.Unregister(*first);  // same name: removes what is stored under it
    EXPECT_FALSE(manager.GetDataModule<CountingModule>());
    manager.Unregister(*first);  // nothing left: nothing happens
    manager.Register(first);
    // Clearing also tells the modules, which gives the last "unregister a" in the journal.
    manager.ClearAll();
    EXPECT_TRUE(manager.Modules().empty());
    // The full journal fixes the order of calls. The unregister that found nothing has left no
    // line in it.
    EXPECT_EQ(journal, (std::vector<std::string>{"register a", "unregister a", "register b", "unregister b",
                                                 "register a", "unregister a"}));
}

TEST_F(DataModulesTest, StartUpRegistersTheFourModulesAndTheTables) {
    WriteAllTables();
    auto& manager = Start();
    ASSERT_TRUE(manager.localModelManager);
    std::vector<std::string> names;
    for (const auto& [name, module] : manager.Modules()) names.push_back(name);
    // The comparison depends on order, with the names standing alphabetically, and it fails for a
    // module too many as well as for one too few.
    EXPECT_EQ(names, (std::vector<std::string>{"ItemTempDataModule", "LevelDataModule", "ShopDataModule",
                                               "TurntableDataModule"}));
    EXPECT_EQ(manager.GetDataModule<LevelDataModule>()->GetName(), "LevelDataModule");
}

TEST_F(DataModulesTest, GameAppStartUpStepRegistersTheModules) {
    WriteAllTables();
    InstallDataStartup();
    ASSERT_TRUE(GameApp::Steps().registerDataModules);
    // This step is only checked to be installed and is not run; the test calls the module step
    // alone.
    ASSERT_TRUE(GameApp::Steps().startRemoteSettings);
    GameApp::Steps().registerDataModules();
    ASSERT_TRUE(Levels());
    EXPECT_EQ(Levels()->listData.size(), static_cast<std::size_t>(kLevels));
}

// The shipped tables build consistent modules on a fresh install.
TEST(ShippedDataModules, FreshInstallOnTheShippedTables) {
    // The preference file lies in a fresh temporary folder, so nothing is stored and the modules
    // take their first-start path on the shipped tables.
    TempDir dir{"inkbloom-shipped"};
    const auto previous = Engine::Resources::Root();
    Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    ASSERT_TRUE(PlayerPrefs::Open(dir.path() / "prefs.sqlite"));
    DataModuleManager::Instance().RegisterDataModule();
    auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    auto shop = DataModuleManager::Instance().GetDataModule<ShopDataModule>();
    ASSERT_TRUE(levels && items && shop);
    ASSERT_FALSE(levels->listData.empty());
    EXPECT_TRUE(levels->GetDataByID(1)->IsUnLock());
    for (const auto& item : levels->listData) {
        // Getting the same object back for each row shows that the shipped IDs are unique and in
        // the order the binary search needs.
        EXPECT_EQ(levels->GetDataByID(item->Data().ID()), item);
        // A size of 3 means that no crown piece was dropped as unreadable and no key was repeated,
        // since a repeated key would overwrite the earlier one.
        EXPECT_EQ(item->dicCrown.size(), 3u) << "level " << item->Data().ID();
    }
    for (auto kind : {ItemTempType::Flower, ItemTempType::Water, ItemTempType::Pen}) {
        auto selected = items->GetSelectData(kind);
        ASSERT_TRUE(selected);
        // The kind is checked because the last fallback may return an item of another kind.
        // Together with the two flags this proves that each shipped kind has a real default.
        EXPECT_EQ(selected->Type(), kind);
        EXPECT_TRUE(selected->IsHave());
        EXPECT_TRUE(selected->IsSelect());
        EXPECT_FALSE(shop->GetDataListByType(kind).empty());
    }
    // The store is closed before the temporary folder goes out of scope, so the file is no longer
    // open when its folder is removed.
    PlayerPrefs::Close();
    Engine::Resources::SetRoot(previous);
}

}  // namespace

/*
 * Checks how typed settings and their key texts reach the preference store and come back. The key
 * tests compare plain text and open no store; the others work on a fresh SQLite file that is
 * opened before each test and closed after it. Values are written through one side and read
 * through another, either the engine's own preference calls or a second store on the same file, so
 * that a mistake shared by the tools' setters and getters cannot hide.
 */
#include "game/data/PlayerPrefsTools.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/PreferenceStore.h"
#include "support/TempDir.h"

namespace {

using Game::PlayerPrefsTools;

class PlayerPrefsToolsTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs against a store
    // that did not open.
    void SetUp() override { ASSERT_TRUE(Engine::PlayerPrefs::Open(file)); }
    void TearDown() override { Engine::PlayerPrefs::Close(); }
    TempDir dir{"prefs-tools"};
    // Built from the directory's path, so it has to stay declared after the directory. TearDown
    // closes the store before either member is destroyed.
    std::filesystem::path file = dir.path() / "prefs.sqlite";
};

// Values are stored under these texts, so changing one would leave whatever was saved under the
// old text unread. Option_Sound and Option_Music share a single text, which makes them one stored
// switch.
TEST(PlayerPrefsToolsKeys, KeyTextsAreExact) {
    const struct {
        std::string_view constant;
        std::string_view text;
    } keys[] = {
        {PlayerPrefsTools::LevelCrownCount, "LevelCrownCount_"},
        {PlayerPrefsTools::LevelEnterLevel, "LevelEnterLevel_"},
        {PlayerPrefsTools::MaxUnLockLevel, "MaxUnLockLevel_"},
        {PlayerPrefsTools::NowSelectLevel, "NowSelectLevel_"},
        {PlayerPrefsTools::Option_Sound, "Option_Sound_"},
        {PlayerPrefsTools::Option_Music, "Option_Sound_"},
        {PlayerPrefsTools::UnlockLevelStarNum, "UnlockLevelStarNum"},
        {PlayerPrefsTools::Player_Gold, "Player_Gold_"},
        {PlayerPrefsTools::Player_Select_Water_ID, "Player_Select_Water_ID_"},
        {PlayerPrefsTools::Player_Select_Flower_ID, "Player_Select_Flower_ID_"},
        {PlayerPrefsTools::Player_Select_Pen_ID, "Player_Select_Pen_ID_"},
        {PlayerPrefsTools::Player_IsHave, "Player_IsHave_"},
        {PlayerPrefsTools::GameTimesIntersti, "GameTimes_Intersti"},
        {PlayerPrefsTools::GDPR, "GDPR"},
        {PlayerPrefsTools::InstallTime, "InstallTime"},
        {PlayerPrefsTools::InstallNotifiState, "InstallNotifiState"},
        {PlayerPrefsTools::TurntableFreeSpinDate, "Turntable_FreeSpinDate_"},
        {PlayerPrefsTools::RatePanelOffered, "RatePanel_Offered_"},
        {PlayerPrefsTools::RankingScore, "ranking_score"},
        {PlayerPrefsTools::PlayerPrefsKeyOfCoin, "PlayerPrefsKeyOfCoin"},
        {PlayerPrefsTools::AppId, "appid"},
        {PlayerPrefsTools::CloudNewsHost, "cloud_news_host"},
        {PlayerPrefsTools::CloudAdHost, "cloud_ad_host"},
        {PlayerPrefsTools::CloudLotteryLeftTimes, "cloud_lottery_left_times"},
        {PlayerPrefsTools::CloudLotteryLimitTimes, "cloud_lottery_limit_times"},
        {PlayerPrefsTools::CloudLotteryInterval, "cloud_lottery_interval"},
        {PlayerPrefsTools::CloudLotteryReward, "cloud_lottery_reward"},
        {PlayerPrefsTools::CloudVideoMissionReward, "cloud_video_mission_reward"},
        {PlayerPrefsTools::Today, "today"},
        {PlayerPrefsTools::LastLotteryTime, "last_lottery_time"},
        {PlayerPrefsTools::OpenImageUrl, "openImageUrl"},
        {PlayerPrefsTools::CloseImageUrl, "closeImageUrl"},
        {PlayerPrefsTools::BubbleImageUrl, "nPBH917"},
        {PlayerPrefsTools::InvitedFirstInstall, "invited_first_install"},
        {PlayerPrefsTools::ThisTimeInviteNumber, "this_time_invite_number"},
        {PlayerPrefsTools::LeftTimesToShowInterstitialVideo, "left_times_to_show_interstitial_video"},
    };
    for (const auto& key : keys) EXPECT_EQ(key.constant, key.text);
}

// The place of the id differs by key: 12 gives "LevelCrownCount_12_" with a closing underscore,
// 2003 gives "Player_IsHave_2003" without one, and 5 lands in the middle of "Level_5_EnterNum".
TEST(PlayerPrefsToolsKeys, ComposedKeysJoinTheDecimalId) {
    const struct {
        std::string key;
        std::string_view text;
    } keys[] = {
        {PlayerPrefsTools::LevelCrownCountKey(12), "LevelCrownCount_12_"},
        {PlayerPrefsTools::LevelCrownCountKey(1), "LevelCrownCount_1_"},
        {PlayerPrefsTools::LevelEnterLevelKey(7), "LevelEnterLevel_7_"},
        {PlayerPrefsTools::PlayerIsHaveKey(2003), "Player_IsHave_2003"},
        {PlayerPrefsTools::LevelEnterNumKey(5), "Level_5_EnterNum"},
        {PlayerPrefsTools::LevelSucceedNumKey(20), "Level_20_SucceedNum"},
    };
    for (const auto& key : keys) EXPECT_EQ(key.key, key.text);
}

TEST_F(PlayerPrefsToolsTest, GetBoolIsTrueOnlyForTheStoredOne) {
    const struct {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*store)(std::string_view key);
        bool expected;
    } cases[] = {
        {"int 1", [](std::string_view k) { Engine::PlayerPrefs::SetInt(k, 1); }, true},
        {"int 0", [](std::string_view k) { Engine::PlayerPrefs::SetInt(k, 0); }, false},
        {"int 2", [](std::string_view k) { Engine::PlayerPrefs::SetInt(k, 2); }, false},
        {"int -1", [](std::string_view k) { Engine::PlayerPrefs::SetInt(k, -1); }, false},
        {"text \"1\"", [](std::string_view k) { Engine::PlayerPrefs::SetString(k, "1"); }, false},
        {"float 1", [](std::string_view k) { Engine::PlayerPrefs::SetFloat(k, 1.0f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same key is overwritten on each pass, so a value may also replace one of another
        // type, such as text after an int.
        c.store("flag");
        // The default only matters when the key is absent.
        EXPECT_EQ(PlayerPrefsTools::GetBool("flag", true), c.expected);
        // Asking with both defaults shows that a value of the wrong type reads as false and does
        // not fall back: text "1" gives false even when the default is true.
        EXPECT_EQ(PlayerPrefsTools::GetBool("flag", false), c.expected);
    }
}

TEST_F(PlayerPrefsToolsTest, AbsentKeysGiveTheDefault) {
    EXPECT_TRUE(PlayerPrefsTools::GetBool("Option_Sound_", true));
    EXPECT_FALSE(PlayerPrefsTools::GetBool("Option_Sound_", false));
    EXPECT_EQ(PlayerPrefsTools::GetInt("Player_Gold_", 100), 100);
    EXPECT_EQ(PlayerPrefsTools::GetFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefsTools::GetString("InstallTime", ""), "");
    EXPECT_FALSE(PlayerPrefsTools::HasKey("GDPR"));
}

TEST_F(PlayerPrefsToolsTest, BoolIsStoredAsOneOrZero) {
    ASSERT_TRUE(PlayerPrefsTools::SetData("on", true));
    ASSERT_TRUE(PlayerPrefsTools::SetData("off", false));
    // The default of -1 is neither of the two stored forms, so an absent key could not pass for a
    // stored false.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("on", -1), 1);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("off", -1), 0);
    EXPECT_TRUE(PlayerPrefsTools::GetBool("on", false));
    EXPECT_FALSE(PlayerPrefsTools::GetBool("off", true));
    // A stored false is still an entry, which keeps "switched off" distinct from "never set".
    EXPECT_TRUE(PlayerPrefsTools::HasKey("off"));
}

TEST_F(PlayerPrefsToolsTest, SetDataPicksTheOverloadOfTheValue) {
    const std::string text = "from a string";
    // A literal converts to bool by a built-in conversion, which C++ prefers to the user-defined
    // one to std::string_view. Text therefore needs an overload that matches a character pointer,
    // or this call would store 1.
    ASSERT_TRUE(PlayerPrefsTools::SetData("literal", "text"));
    ASSERT_TRUE(PlayerPrefsTools::SetData("string", text));
    ASSERT_TRUE(PlayerPrefsTools::SetData("view", std::string_view("a view")));
    ASSERT_TRUE(PlayerPrefsTools::SetData("int", 42));
    ASSERT_TRUE(PlayerPrefsTools::SetData("float", 0.25f));

    // A literal is text, never the bool true.
    EXPECT_EQ(PlayerPrefsTools::GetString("literal", ""), "text");
    // Had the literal gone in as a bool, this would read 1 and not the default.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("literal", -1), -1);
    EXPECT_EQ(PlayerPrefsTools::GetString("string", ""), text);
    EXPECT_EQ(PlayerPrefsTools::GetString("view", ""), "a view");
    EXPECT_EQ(PlayerPrefsTools::GetInt("int", 0), 42);
    EXPECT_EQ(PlayerPrefsTools::GetFloat("float", 0.0f), 0.25f);
    // Numbers are not converted between types: the stored int 42 read as a float gives the
    // default, not 42.0.
    EXPECT_EQ(PlayerPrefsTools::GetFloat("int", -1.0f), -1.0f);
}

TEST_F(PlayerPrefsToolsTest, EveryCallGoesStraightToTheStore) {
    // A second store on the same file plays the outside observer: it sees what the tools have
    // really written and makes changes they are not told about.
    Engine::PreferenceStore direct;
    ASSERT_TRUE(direct.Open(file));

    ASSERT_TRUE(PlayerPrefsTools::SetData(PlayerPrefsTools::LevelCrownCountKey(3), 2));
    EXPECT_EQ(direct.GetInt("LevelCrownCount_3_", 0), 2);

    // A change made behind the tools' back is seen on the next read.
    ASSERT_TRUE(direct.SetInt("Player_Gold_", 77));
    EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::Player_Gold, 100), 77);
    // The second change is the telling one. The read of 77 could have filled a cache, and a cached
    // value would still be 77 here.
    ASSERT_TRUE(direct.SetInt("Player_Gold_", 78));
    EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::Player_Gold, 100), 78);

    EXPECT_TRUE(PlayerPrefsTools::DeleteKey("LevelCrownCount_3_"));
    EXPECT_FALSE(direct.HasKey("LevelCrownCount_3_"));
}

}  // namespace

// Typed access to the saved player state and the one table of preference keys.
// Every call goes straight to the store: nothing is cached here, so what a module
// writes is on disk when the call returns.
#pragma once

#include <string>
#include <string_view>

namespace Game {

class PlayerPrefsTools {
public:
    // Named key pieces; composed keys join them with a row ID (see the *Key helpers).
    static constexpr std::string_view LevelCrownCount = "LevelCrownCount_";
    static constexpr std::string_view LevelEnterLevel = "LevelEnterLevel_";
    static constexpr std::string_view MaxUnLockLevel = "MaxUnLockLevel_";
    static constexpr std::string_view NowSelectLevel = "NowSelectLevel_";
    static constexpr std::string_view Option_Sound = "Option_Sound_";
    // Music and sound effects share one stored switch.
    static constexpr std::string_view Option_Music = Option_Sound;
    static constexpr std::string_view UnlockLevelStarNum = "UnlockLevelStarNum";
    static constexpr std::string_view Player_Gold = "Player_Gold_";
    static constexpr std::string_view Player_Select_Water_ID = "Player_Select_Water_ID_";
    static constexpr std::string_view Player_Select_Flower_ID = "Player_Select_Flower_ID_";
    static constexpr std::string_view Player_Select_Pen_ID = "Player_Select_Pen_ID_";
    static constexpr std::string_view Player_IsHave = "Player_IsHave_";

    // Further keys of the game, so every reader and writer uses one exact text.
    static constexpr std::string_view GameTimesIntersti = "GameTimes_Intersti";
    static constexpr std::string_view GDPR = "GDPR";
    static constexpr std::string_view InstallTime = "InstallTime";
    static constexpr std::string_view InstallNotifiState = "InstallNotifiState";
    // The local date (YYYY-MM-DD) the start menu's free wheel spin was last taken.
    static constexpr std::string_view TurntableFreeSpinDate = "Turntable_FreeSpinDate_";
    // 1 once the score view has offered the rate panel by itself (it does so only once).
    static constexpr std::string_view RatePanelOffered = "RatePanel_Offered_";

    // Keys shared with the cross-promotion side.
    static constexpr std::string_view RankingScore = "ranking_score";
    static constexpr std::string_view PlayerPrefsKeyOfCoin = "PlayerPrefsKeyOfCoin";
    static constexpr std::string_view AppId = "appid";
    static constexpr std::string_view CloudNewsHost = "cloud_news_host";
    static constexpr std::string_view CloudAdHost = "cloud_ad_host";
    static constexpr std::string_view CloudLotteryLeftTimes = "cloud_lottery_left_times";
    static constexpr std::string_view CloudLotteryLimitTimes = "cloud_lottery_limit_times";
    static constexpr std::string_view CloudLotteryInterval = "cloud_lottery_interval";
    static constexpr std::string_view CloudLotteryReward = "cloud_lottery_reward";
    static constexpr std::string_view CloudVideoMissionReward = "cloud_video_mission_reward";
    static constexpr std::string_view Today = "today";
    static constexpr std::string_view LastLotteryTime = "last_lottery_time";
    static constexpr std::string_view OpenImageUrl = "openImageUrl";
    static constexpr std::string_view CloseImageUrl = "closeImageUrl";
    static constexpr std::string_view BubbleImageUrl = "nPBH917";
    static constexpr std::string_view InvitedFirstInstall = "invited_first_install";
    static constexpr std::string_view ThisTimeInviteNumber = "this_time_invite_number";
    static constexpr std::string_view LeftTimesToShowInterstitialVideo = "left_times_to_show_interstitial_video";

    // Composed keys.
    static std::string LevelCrownCountKey(int id);  // "LevelCrownCount_" + ID + "_"
    static std::string LevelEnterLevelKey(int id);  // "LevelEnterLevel_" + ID + "_"
    static std::string PlayerIsHaveKey(int id);     // "Player_IsHave_" + ID
    static std::string LevelEnterNumKey(int level);    // "Level_{0}_EnterNum"
    static std::string LevelSucceedNumKey(int level);  // "Level_{0}_SucceedNum"

    // The stored value, or the default when the key is absent (or holds another type).
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    static int GetInt(std::string_view key, int defaultValue);
    static float GetFloat(std::string_view key, float defaultValue);
    // True exactly when the key holds the int 1; the default when the key is absent.
    static bool GetBool(std::string_view key, bool defaultValue);

    // False when the value could not be saved (the store logs why).
    static bool SetData(std::string_view key, std::string_view value);
    // A text literal would otherwise convert to bool before it converts to a string.
    static bool SetData(std::string_view key, const char* value);
    static bool SetData(std::string_view key, int value);
    static bool SetData(std::string_view key, float value);
    static bool SetData(std::string_view key, bool value);  // stored as the int 1 or 0

    static bool HasKey(std::string_view key);
    static bool DeleteKey(std::string_view key);
};

}  // namespace Game

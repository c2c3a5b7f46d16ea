// Names of the Flurry-channel analytics events (FlurryTools::FlurryLogEvent,
// SDKManager::LogByFlurry), and the per-level names sent only for levels 1, 5, 10, 15
// and 20.
#pragma once

#include <string>
#include <string_view>

namespace Game {

struct BuryingPointList {
    static inline const std::string Level_EnterNum = "Level_EnterNum";
    static inline const std::string Level_EnterCount = "Level_EnterCount";
    static inline const std::string Level_SucceedNum = "Level_SucceedNum";
    static inline const std::string Level_SucceedCount = "Level_SucceedCount";
    static inline const std::string Game_ClickRestartCount = "Game_ClickRestartCount";
    static inline const std::string Video_PromptClickCount = "Video_PromptClickCount";
    static inline const std::string Video_PrompSucceedCount = "Video_PrompSucceedCount";
    static inline const std::string Video_GetStarClickCount = "Video_GetStarClickCount";
    static inline const std::string Video_GetStarSucceedCount = "Video_GetStarSucceedCount";
    static inline const std::string Game_Start = "Game_Start";
    static inline const std::string Level_Succeed_Star_One = "Level_Succeed_Star_One";
    static inline const std::string Level_Succeed_Star_Two = "Level_Succeed_Star_Two";
    static inline const std::string Level_Succeed_Star_Three = "Level_Succeed_Star_Three";
    static inline const std::string Level_All_RestartCout = "Level_All_RestartCout";
    static inline const std::string ShowInterstitial = "ShowInterstitial";
    static inline const std::string Video_ScoreClickCount = "Video_ScoreClickCount";
    static inline const std::string Video_ScoreSucceedCount = "Video_ScoreSucceedCount";
    static inline const std::string Video_TurnTableCount = "Video_TurntableClickCount";
    static inline const std::string Video_TurnTableSucceedCount = "Video_TurntableSucceedCount";
    static inline const std::string Video_GoldClickCount = "Video_GoldClickCount";
    static inline const std::string Video_GoldSucceedCount = "Video_GoldSucceedCount";
    static inline const std::string Buy_Water = "Buy_Water";
    static inline const std::string Buy_Pen = "Buy_Pen";
    static inline const std::string Buy_Flower = "Buy_Flower";
    static inline const std::string Used_Water = "Used_Water";
    static inline const std::string Used_Pen = "Used_Pen";
    static inline const std::string Used_Flower = "Used_Flower";
    static inline const std::string Show_interstitial_request = "Show_interstitial_request";

    // Per-level names; "{0}" is the level number. The enter and succeed names are sent
    // once per install (their once-flag is a preference key of the same text).
    static constexpr std::string_view Level_X_EnterNum = "Level_{0}_EnterNum";
    static constexpr std::string_view Level_X_EnterCount = "Level_{0}_EnterCount";
    static constexpr std::string_view Level_X_SucceedNum = "Level_{0}_SucceedNum";

    // The format with "{0}" replaced by the level in decimal.
    static std::string FormatLevel(std::string_view format, int level);
    // Levels whose per-level names are sent: 1, and those up to 20 divisible by 5.
    static bool IsTrackedLevel(int level);
};

}  // namespace Game

// Names of the click-channel analytics events (SDKManager::LogClickTRK); three of them
// are also the quest names of SDKManager::LogQuest.
#pragma once

#include <string>

namespace Game {

// Each constant is the exact text that goes out as an analytics name, so editing a value changes
// what is sent even when no caller changes. The members are std::string objects, which lets a call
// such as SDKManager::LogClickTRK take one by const reference without building a temporary.
struct TRKPoint {
    // The text is shorter than the identifier: what goes out is "level", so search for the value,
    // not the member name, when matching sent events.
    static inline const std::string level_Event = "level";
    static inline const std::string Enterlevel = "Enterlevel";
    static inline const std::string Succeedlevel = "Succeedlevel";
    // Only the first letter of the value is a capital: "Gamestart", unlike the identifier.
    static inline const std::string GameStart = "Gamestart";
    // Here too identifier and text differ: quest_restart sends "all_restart".
    static inline const std::string quest_restart = "all_restart";
    static inline const std::string show_interstitial = "show_interstitial";
    static inline const std::string Show_interstitial_request = "Show_interstitial_request";
    static inline const std::string Game_restart_click = "Game_restart_click";
    static inline const std::string AD_prompt_click = "AD_prompt_click";
    static inline const std::string AD_prompt_succeed = "AD_prompt_succeed";
    static inline const std::string AD_stars_click = "AD_stars_click";
    static inline const std::string AD_stars_succeed = "AD_stars_succeed";
    static inline const std::string All_playgames = "All_playgames";
    static inline const std::string AD_score_click = "AD_score_click";
    static inline const std::string AD_score_scceed = "AD_score_scceed";
    static inline const std::string AD_gold_click = "AD_gold_click";
    static inline const std::string AD_gold_succeed = "AD_gold_succeed";
    static inline const std::string Buy_water = "Buy_water";
    static inline const std::string Buy_pen = "Buy_pen";
    static inline const std::string Buy_flower = "Buy_flower";
    static inline const std::string Switch_water = "Switch_water";
    static inline const std::string Switch_pen = "Switch_pen";
    static inline const std::string Switch_flower = "Switch_flower";
    static inline const std::string AD_turntable_succeed = "AD_turntable_succeed";
    static inline const std::string AD_turntable_click = "AD_turntable_click";
};

}  // namespace Game

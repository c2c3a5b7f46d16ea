// The game's constants: resource folders, line widths, toast texts, gold amounts, the
// interstitial pacing tables and the ad switches. Only the two pacing arrays change at
// run time (the remote settings may replace them).
#pragma once

#include <string>
#include <vector>

namespace Game {

struct GameConfigs {
    static constexpr const char* ResourcesPath_UI = "Prefabs/UI/";
    static constexpr const char* ResourcesPath_UIItem = "Prefabs/UI/UIItem/";
    static constexpr float PaintBrush_Width = 0.04f;
    static constexpr float PaintBrush_Width_PromptScale = 30.0f;

    static inline std::string Tips_MaxLevel = "The new level will be released soon!";
    static inline std::string Tips_NoneVideo = "No video at this time";
    static inline std::string Tip_NoGold = "Not enough gold coins!";

    static inline std::vector<int> GameLevelPoints = {5, 10};
    static inline std::vector<int> GameTimesInteral = {1, 3, 2};

    static inline int Video_GetGold = 200;
    static inline int Gold_Normal = 100;
    static inline bool isActiveBanner = true;
    static inline bool isActiveInterial = true;

    // Replaces the pacing tables only when the pair keeps the rule that there is one
    // more interval than thresholds; otherwise the current tables stay. Returns whether
    // they were replaced.
    static bool ReplacePacing(const std::vector<int>& levelPoints, const std::vector<int>& timesInterval);
    // Back to the built-in values (tests).
    static void ResetToDefaults();
};

}  // namespace Game

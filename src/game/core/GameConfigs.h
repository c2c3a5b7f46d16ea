// The game's constants: resource folders, line widths, toast texts, gold amounts, the
// interstitial pacing tables and the ad switches. The pacing tables change at run time
// (the remote settings may replace them), so they and the two ad switches live in the
// game context (Runtime) and are reached through the accessors below.
#pragma once

#include <string>
#include <vector>

namespace Game {

struct GameConfigs {
    static constexpr const char* ResourcesPath_UI = "Prefabs/UI/";
    static constexpr const char* ResourcesPath_UIItem = "Prefabs/UI/UIItem/";
    static constexpr float PaintBrush_Width = 0.04f;
    static constexpr float PaintBrush_Width_PromptScale = 30.0f;

    static inline const std::string Tips_MaxLevel = "The new level will be released soon!";
    static inline const std::string Tips_NoneVideo = "No video at this time";
    // A level whose map is missing or broken: said on the start menu the game goes back to.
    static inline const std::string Tips_LevelNotLoaded = "This level could not be loaded";
    static inline const std::string Tip_NoGold = "Not enough gold coins!";
    // A lost attempt, as it restarts.
    static inline const std::string Tips_OutOfWater = "Out of water! Try again";
    // A tap on a locked level: "Pass level 4 to open level 5".
    static std::string Tips_LockedLevel(int prerequisite, int level) {
        return "Pass level " + std::to_string(prerequisite) + " to open level " + std::to_string(level);
    }
    // A view whose template is missing or broken.
    static inline const std::string Tips_ViewNotOpened = "Sorry, this screen could not be opened";
    // The hint button where no video may be asked for: no readable hint, or all of it shown.
    static inline const std::string Tips_NoHint = "No hint for this level";
    static inline const std::string Tips_HintShown = "The whole hint is on the screen";

    static constexpr int Video_GetGold = 200;
    static constexpr int Gold_Normal = 100;

    // The values of one run, held by the game context; a new context has the built-in ones.
    struct Runtime {
        std::vector<int> GameLevelPoints = {5, 10};
        std::vector<int> GameTimesInteral = {1, 3, 2};
        bool isActiveBanner = true;
        bool isActiveInterial = true;
    };
    // The current context's values.
    static std::vector<int>& GameLevelPoints();
    static std::vector<int>& GameTimesInteral();
    static bool& isActiveBanner();
    static bool& isActiveInterial();

    // Replaces the pacing tables only when the pair keeps the rule that there is one
    // more interval than thresholds; otherwise the current tables stay. Returns whether
    // they were replaced.
    static bool ReplacePacing(const std::vector<int>& levelPoints, const std::vector<int>& timesInterval);
};

}  // namespace Game

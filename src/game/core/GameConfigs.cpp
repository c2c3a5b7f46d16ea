#include "game/core/GameConfigs.h"

namespace Game {

bool GameConfigs::ReplacePacing(const std::vector<int>& levelPoints, const std::vector<int>& timesInterval) {
    if (timesInterval.size() != levelPoints.size() + 1) return false;
    GameLevelPoints = levelPoints;
    GameTimesInteral = timesInterval;
    return true;
}

void GameConfigs::ResetToDefaults() {
    Tips_MaxLevel = "The new level will be released soon!";
    Tips_NoneVideo = "No video at this time";
    Tip_NoGold = "Not enough gold coins!";
    GameLevelPoints = {5, 10};
    GameTimesInteral = {1, 3, 2};
    Video_GetGold = 200;
    Gold_Normal = 100;
    isActiveBanner = true;
    isActiveInterial = true;
}

}  // namespace Game

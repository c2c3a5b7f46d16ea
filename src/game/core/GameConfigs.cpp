/*
 * Forwards each accessor to the current GameContext; the returned references point into that
 * context, so don't keep them beyond its life.
 */
#include "game/core/GameConfigs.h"

#include "game/core/GameContext.h"

namespace Game {

std::vector<int>& GameConfigs::GameLevelPoints() { return GameContext::Current().configs.GameLevelPoints; }
std::vector<int>& GameConfigs::GameTimesInteral() { return GameContext::Current().configs.GameTimesInteral; }
bool& GameConfigs::isActiveBanner() { return GameContext::Current().configs.isActiveBanner; }
bool& GameConfigs::isActiveInterial() { return GameContext::Current().configs.isActiveInterial; }

bool GameConfigs::ReplacePacing(const std::vector<int>& levelPoints, const std::vector<int>& timesInterval) {
    // Checked before either write, so a rejected pair changes neither table: {5, 10} needs three
    // intervals, and empty levelPoints still needs one.
    if (timesInterval.size() != levelPoints.size() + 1) return false;
    GameLevelPoints() = levelPoints;
    GameTimesInteral() = timesInterval;
    return true;
}

}  // namespace Game

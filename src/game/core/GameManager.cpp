/*
 * Keeps the two currency balances and decides when an interstitial is due. Gold is held in memory
 * and written to the store on each successful change, while the play counter is read from the
 * store whenever it is needed. CheckInterstitial compares that counter with the interval for the
 * player's highest level; the counter is cleared by a separate call, not by showing an ad.
 */
#include "game/core/GameManager.h"

#include <algorithm>

#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlayerPrefsTools.h"

namespace Game {

bool GameManager::DoConsume(ItemType it, int num, bool isReset) {
    switch (it) {
        case ItemType::Gold:
            // After a save that failed, the stored gold is stale: the run's own count holds.
            if (num == 0 && !goldUnsaved) gold = PlayerPrefsTools::GetInt(PlayerPrefsTools::Player_Gold, gold);
            // From here num is the new balance: with 50 gold, a price of -80 gives -30 and is
            // refused.
            if (!isReset) num += gold;
            if (num < 0) return false;
            gold = num;
            EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_GoldChange, num);
            // A failed save sets the flag, which blocks the reload above until a later save
            // succeeds.
            goldUnsaved = !PlayerPrefsTools::SetData(PlayerPrefsTools::Player_Gold, num);
            return true;
        case ItemType::Diamon:
            if (!isReset) num += diamon;
            if (num < 0) {
                diamon = 0;
                return false;
            }
            diamon = num;
            return true;
    }
    return false;
}

void GameManager::SetGameTimes() {
    PlayerPrefsTools::SetData(PlayerPrefsTools::GameTimesIntersti, GetGameTimes_Intersti() + 1);
}

int GameManager::GetGameTimes_Intersti() const { return PlayerPrefsTools::GetInt(PlayerPrefsTools::GameTimesIntersti, 0); }

void GameManager::ClearGameTimes_Intersti() { PlayerPrefsTools::SetData(PlayerPrefsTools::GameTimesIntersti, 0); }

// The band is the number of points already reached. With points 5 and 10, level 7 has reached one
// and takes intervals[1]. Without intervals the result is -1, which CheckInterstitial treats as no
// ad.
int GameManager::IntervalFor(int maxUnLockLevel) {
    const auto& points = GameConfigs::GameLevelPoints();
    const auto& intervals = GameConfigs::GameTimesInteral();
    if (intervals.empty()) return -1;
    const auto band = static_cast<std::size_t>(
        std::count_if(points.begin(), points.end(), [maxUnLockLevel](int point) { return point <= maxUnLockLevel; }));
    // The tables are replaced only in matching pairs; should they ever disagree, the
    // last interval covers every higher band.
    return intervals[std::min(band, intervals.size() - 1)];
}

void GameManager::CheckInterstitial() {
    if (isFirstPlayThisTimes) {
        isFirstPlayThisTimes = false;
        return;
    }
    const int maxUnLock = LevelDataModule::MaxUnLockLevel();
    if (maxUnLock == 1) return;
    const int interval = IntervalFor(maxUnLock);
    // An interval of 3 lets the ad through at 3 counted plays, not at 2.
    if (interval < 0 || GetGameTimes_Intersti() < interval) return;
    if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowInterstitialAd();
}

}  // namespace Game

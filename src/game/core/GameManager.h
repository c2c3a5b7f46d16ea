// The player's wallet and the pacing of interstitial ads.
//
// Gold is mirrored in the store under "Player_Gold_" and every change is announced with
// "Event_GoldChange"; the second currency lives in memory only and no caller uses it.
// Interstitials are paced by the number of levels played since the last one closed
// ("GameTimes_Intersti"), in bands of the highest passed level (GameConfigs).
#pragma once

#include "game/core/GameTypes.h"
#include "game/core/SingletonClass.h"

namespace Game {

class GameManager : public SingletonClass<GameManager> {
public:
    int Gold() const { return gold; }
    int Diamon() const { return diamon; }

    // Gold: num 0 first reloads the stored balance; unless isReset, num is added to the
    // balance; a result below 0 fails and changes nothing (a purchase the player cannot
    // pay), otherwise it becomes the balance, is stored and announced.
    // Diamon: the same in memory, without announcing; a negative result empties it.
    bool DoConsume(ItemType it, int num, bool isReset);

    // One more level played for the interstitial pacing.
    void SetGameTimes();
    int GetGameTimes_Intersti() const;
    // An interstitial closed: counting starts again.
    void ClearGameTimes_Intersti();
    // Shows an interstitial when one is due. The first play view of every run never
    // shows one, nor does a player who has passed at most the first level.
    void CheckInterstitial();

    // True until the first CheckInterstitial of this run.
    bool IsFirstPlayThisTimes() const { return isFirstPlayThisTimes; }
    // The interval of plays due at this highest passed level (the pacing tables' band).
    static int IntervalFor(int maxUnLockLevel);

private:
    friend class SingletonClass<GameManager>;
    GameManager() = default;

    int gold = 0;
    // The last gold save failed: the store's count is older than this one.
    bool goldUnsaved = false;
    int diamon = 0;
    bool isFirstPlayThisTimes = true;
};

}  // namespace Game

// The levels: every Level_Item row with the player's progress on it, the highest passed
// level and the selected level. Built once at start-up from the table and the store;
// every change is written through at once.
#pragma once

#include <memory>
#include <vector>

#include "game/data/DataModule.h"
#include "game/data/LevelDataItem.h"
#include "game/data/LocalModels/LocalModelManager.h"

namespace Game {

class LevelDataModule : public DataModule {
public:
    using Row = LocalModels::Bean::Level_Item;
    using ItemPtr = std::shared_ptr<LevelDataItem>;

    // Loads Level_Item through the table holder and reads the saved progress.
    explicit LevelDataModule(LocalModels::LocalModelManager& tables);

    // Highest level number passed so far (0 on a fresh install); shared by the class,
    // held by the game context (0 until a module is built).
    static int MaxUnLockLevel();
    // Persists "MaxUnLockLevel_" and reports the promotion ranking score.
    static void SetMaxUnLockLevel(int value);

    // The selected level; 0 in the store reads as 1 (not persisted).
    int NowSelectLevel();
    // Clears a bought hint when the level changes, keeps the number at or below the last
    // level, persists "NowSelectLevel_".
    void SetNowSelectLevel(int value);
    // After a win of levelID: selects the first unlocked level after it in the table
    // ("Play" and a relaunch then open it), or levelID itself when none is unlocked, and
    // returns the selection. Unlike SetNowSelectLevel it keeps a bought hint: the hint
    // stays with the level it was bought for (GameControl checks), so Retry from the
    // result view still replays it.
    int SelectNextUnlocked(int levelID);
    // Selects levelID again without forgetting a bought hint: Retry from the result view
    // plays the won level once more, after the win moved the selection on.
    void ReselectLevel(int levelID);
    // The Map of the selected level's row; 0 (logged) when that level is not in the table.
    int NowSelectLevelMapID();
    // Number of levels x 3.
    int AllLevelStarNum() const { return static_cast<int>(listData.size()) * 3; }

    ItemPtr GetSelectLevelData();
    // Binary search by ID over the rows (sorted by ID); empty when not found.
    ItemPtr GetDataByID(int levelID) const;

    // Records a won level with the crowns of this play (1 to 3). A level that is not in
    // the table is logged and changes nothing.
    void OnLevelPassed(int levelID, int crownCount);
    // The level keeps the crowns of its latest win; the running total only grows.
    void SetLevelCrown(int levelID, int crownCount);
    // Raises the crowns of the level's latest win in this run (the crown-upgrade video
    // after a two-crown win, which is recorded at the win). The level gets crownCount and
    // the running total ends where one OnLevelPassed with crownCount would have left it:
    // it grows only by what the higher count adds beyond the crowns the level held
    // before that win, so nothing is counted twice. Sends the crown event of the new
    // count. A count not above the recorded one changes nothing; without a win of that
    // level in this run the raise is recorded as the win (logged).
    void RaiseLastWin(int levelID, int crownCount);

    // The rows, file order.
    std::vector<std::shared_ptr<const Row>> list;
    // One item per row, same order.
    std::vector<ItemPtr> listData;

private:
    // The crown event of a win with that many crowns.
    static void LogCrownEvent(int levelID, int crownCount);
    // Clamped to the last level and persisted as "NowSelectLevel_".
    void StoreSelection(int value);

    int nowSelectLevel = 0;
    // The last OnLevelPassed of this run: the level, its crowns before that win and the
    // crowns it was recorded with (levelID 0: none yet).
    struct LastWin {
        int levelID = 0;
        int crownsBefore = 0;
        int crowns = 0;
    } lastWin;
};

}  // namespace Game

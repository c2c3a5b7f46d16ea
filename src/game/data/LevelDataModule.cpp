/*
 * Holds the level items and the selected level, and records wins. OnLevelPassed saves progress,
 * sends the analytics events, updates the crowns and unlocks the next level; it also notes the win
 * in lastWin so that RaiseLastWin can later raise its crowns without counting any twice. Lookups
 * go through GetDataByID, and the running crown total, hint-line flag and ranking score are
 * reached through DataModuleHooks.
 */
#include "game/data/LevelDataModule.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "game/core/GameContext.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/PlayerPrefsTools.h"

namespace Game {
namespace {
// Analytics names of a won level (the Flurry channel's own names).
constexpr std::string_view Level_SucceedNum = "Level_SucceedNum";
constexpr std::string_view Level_SucceedCount = "Level_SucceedCount";
constexpr std::string_view Level_Succeed_Star_One = "Level_Succeed_Star_One";
constexpr std::string_view Level_Succeed_Star_Two = "Level_Succeed_Star_Two";
constexpr std::string_view Level_Succeed_Star_Three = "Level_Succeed_Star_Three";

// Per-level once-events are sent for level 1 and every fifth level up to 20.
bool IsReportedLevel(int level) { return level == 1 || (level <= 20 && level % 5 == 0); }
}  // namespace

LevelDataModule::LevelDataModule(LocalModels::LocalModelManager& tables)
    : list(tables.GetLevel_ItemModelInstance().GetAllElements()) {
    // The items derive their lock state from the highest passed level, so it comes first.
    int& maxUnLockLevel = GameContext::Current().maxUnLockLevel;
    // Written straight to the game context, because SetMaxUnLockLevel would save the value again
    // and send a ranking score at every start.
    maxUnLockLevel = PlayerPrefsTools::GetInt(PlayerPrefsTools::MaxUnLockLevel, 0);
    nowSelectLevel = PlayerPrefsTools::GetInt(PlayerPrefsTools::NowSelectLevel, 0);
    listData.reserve(list.size());
    for (const auto& row : list) listData.push_back(std::make_shared<LevelDataItem>(row, maxUnLockLevel));
}

int LevelDataModule::MaxUnLockLevel() { return GameContext::Current().maxUnLockLevel; }

// Accepts a lower value too; it is the check in OnLevelPassed that keeps the highest level from
// falling.
void LevelDataModule::SetMaxUnLockLevel(int value) {
    GameContext::Current().maxUnLockLevel = value;
    PlayerPrefsTools::SetData(PlayerPrefsTools::MaxUnLockLevel, value);
    DataModuleHooks::UpdateRankingScore(value);
}

int LevelDataModule::NowSelectLevel() {
    // 0 stands for no selection yet. The change to 1 stays in memory until StoreSelection next
    // runs.
    if (nowSelectLevel == 0) nowSelectLevel = 1;
    return nowSelectLevel;
}

void LevelDataModule::SetNowSelectLevel(int value) {
    // Compares the requested value, before StoreSelection caps it. SelectNextUnlocked and
    // ReselectLevel call StoreSelection directly and so leave the hint-line flag alone.
    if (value != nowSelectLevel) DataModuleHooks::ClearPromptLine();
    StoreSelection(value);
}

void LevelDataModule::StoreSelection(int value) {
    // Caps the selection at the last row's Level, which relies on the table being in ascending
    // order: with 50 last, 51 is stored as 50. An empty table applies no cap.
    if (!listData.empty() && listData.back()->Data().Level() < value) value = listData.back()->Data().Level();
    nowSelectLevel = value;
    PlayerPrefsTools::SetData(PlayerPrefsTools::NowSelectLevel, nowSelectLevel);
}

// Takes the first unlocked item with a larger ID, again relying on ascending rows. With levels 1,
// 2 and 4 unlocked, 2 leads to 4; when nothing later is unlocked, levelID itself is stored. The
// result is the selection after capping.
int LevelDataModule::SelectNextUnlocked(int levelID) {
    int next = levelID;
    for (const ItemPtr& item : listData) {
        if (item->Data().ID() > levelID && item->IsUnLock()) {
            next = item->Data().Level();
            break;
        }
    }
    StoreSelection(next);
    return nowSelectLevel;
}

void LevelDataModule::ReselectLevel(int levelID) { StoreSelection(levelID); }

int LevelDataModule::NowSelectLevelMapID() {
    const ItemPtr item = GetSelectLevelData();
    if (!item) {
        Engine::Log::Info("LevelDataModule: selected level " + std::to_string(NowSelectLevel()) + " is not in Level_Item");
        return 0;
    }
    return item->Data().Map();
}

LevelDataModule::ItemPtr LevelDataModule::GetSelectLevelData() { return GetDataByID(NowSelectLevel()); }

// A binary search, so listData must be in ascending ID order; the constructor keeps the table's
// order and does not sort. For ID 4 among 1 to 5 it tries index 2 (ID 3), then index 3 (ID 4). An
// empty list starts with hi at -1 and returns empty at once.
LevelDataModule::ItemPtr LevelDataModule::GetDataByID(int levelID) const {
    int lo = 0;
    int hi = static_cast<int>(listData.size()) - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const int id = listData[static_cast<std::size_t>(mid)]->Data().ID();
        if (id == levelID) return listData[static_cast<std::size_t>(mid)];
        if (levelID < id) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return nullptr;
}

// The order matters: the steps that need the crowns held before this win come before
// SetLevelCrown, which overwrites them.
void LevelDataModule::OnLevelPassed(int levelID, int crownCount) {
    const ItemPtr item = GetDataByID(levelID);
    if (!item) {
        Engine::Log::Warning("LevelDataModule: OnLevelPassed for level " + std::to_string(levelID) +
                             ", which is not in Level_Item; nothing recorded");
        return;
    }
    const std::string level = std::to_string(levelID);

    const std::string onceKey = PlayerPrefsTools::LevelSucceedNumKey(levelID);
    // The mark is stored on the first win of every level, but the event goes out only for levels
    // 1, 5, 10, 15 and 20.
    if (!PlayerPrefsTools::HasKey(onceKey)) {
        PlayerPrefsTools::SetData(onceKey, 1);
        if (IsReportedLevel(levelID)) DataModuleHooks::FlurryLogEvent(onceKey, level, true);
    }
    // Replaying an earlier level leaves the highest level, its saved value and the ranking score
    // alone.
    if (levelID > MaxUnLockLevel()) SetMaxUnLockLevel(levelID);
    // A count of 0 here means that no crowns are held for the level yet.
    if (item->CrownCount() == 0) DataModuleHooks::FlurryLogEvent(Level_SucceedNum, level, true);
    DataModuleHooks::FlurryLogEvent(Level_SucceedCount, level, true);

    // Keeps the old count next to the new one, since RaiseLastWin needs both to work out what this
    // win already added.
    lastWin = {levelID, item->CrownCount(), crownCount};
    SetLevelCrown(levelID, crownCount);
    LogCrownEvent(levelID, crownCount);

    // Opens the next ID at once if it waits for exactly this level. Other items keep their lock
    // state until the next start derives it from the highest passed level.
    if (const ItemPtr next = GetDataByID(levelID + 1); next && next->Data().UnlockPreposition() == levelID) {
        next->SetIsUnLock(true);
    }
}

void LevelDataModule::LogCrownEvent(int levelID, int crownCount) {
    const std::string level = std::to_string(levelID);
    // Any count other than 1, 2 or 3 sends nothing.
    if (crownCount == 3) {
        DataModuleHooks::FlurryLogEvent(Level_Succeed_Star_Three, level, true);
    } else if (crownCount == 2) {
        DataModuleHooks::FlurryLogEvent(Level_Succeed_Star_Two, level, true);
    } else if (crownCount == 1) {
        DataModuleHooks::FlurryLogEvent(Level_Succeed_Star_One, level, true);
    }
}

void LevelDataModule::RaiseLastWin(int levelID, int crownCount) {
    const ItemPtr item = GetDataByID(levelID);
    if (!item) {
        Engine::Log::Warning("LevelDataModule: RaiseLastWin for level " + std::to_string(levelID) +
                             ", which is not in Level_Item; nothing changed");
        return;
    }
    if (lastWin.levelID != levelID) {
        // A paid upgrade is never lost, even if its win was not recorded first.
        Engine::Log::Warning("LevelDataModule: no win of level " + std::to_string(levelID) +
                             " to raise in this run; recorded as a win with " + std::to_string(crownCount) + " crowns");
        // Runs the full win path, including the unlock and the analytics events, and fills
        // lastWin, so a further raise of this level takes the normal route.
        OnLevelPassed(levelID, crownCount);
        return;
    }
    // Repeating a raise with the same count ends here, so it adds no crowns and sends no second
    // event.
    if (crownCount <= lastWin.crowns) return;
    // What the win adds with the higher count, less what it added when it was recorded.
    const int gain = std::max(0, crownCount - lastWin.crownsBefore) - std::max(0, lastWin.crowns - lastWin.crownsBefore);
    // With 1 crown held before, a win of 2 raised to 3 gives (3-1) - (2-1) = 1. With 3 held
    // before, a win of 1 raised to 3 gives 0 - 0 = 0 and the total stays.
    if (gain > 0) DataModuleHooks::AddStarNum(gain);
    // Moves up so that the next raise counts from here; crownsBefore stays at the count held
    // before the win.
    lastWin.crowns = crownCount;
    // Set on the item directly because SetLevelCrown would measure the gain from the item's
    // current count. With 2 held before and a win of 1 raised to 3, it would add 2 where only 1 is
    // due.
    item->SetCrownCount(crownCount);
    LogCrownEvent(levelID, crownCount);
}

void LevelDataModule::SetLevelCrown(int levelID, int crownCount) {
    const ItemPtr item = GetDataByID(levelID);
    if (!item) {
        Engine::Log::Warning("LevelDataModule: SetLevelCrown for level " + std::to_string(levelID) +
                             ", which is not in Level_Item; nothing changed");
        return;
    }
    const int gain = crownCount - item->CrownCount();
    // Only a rise reaches the running total: going from 1 to 3 adds 2, going from 3 to 1 adds
    // nothing. The item takes the new count in both cases.
    if (gain > 0) DataModuleHooks::AddStarNum(gain);
    item->SetCrownCount(crownCount);
}

}  // namespace Game

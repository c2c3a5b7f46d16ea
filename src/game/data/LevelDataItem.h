// One level as the game sees it: its Level_Item row, the crowns held, whether it is
// unlocked and whether it was ever entered. Crowns and the entered flag are written
// through to the preference store at every change; the lock state is derived again at
// every start from the highest passed level.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "game/data/DataModule.h"
#include "game/data/LocalModels/Beans.h"

namespace Game {

class LevelDataItem : public DataItemBase {
public:
    using Row = LocalModels::Bean::Level_Item;

    // Reads the saved crowns and entered flag (writing the flag back, so the key exists
    // from the first run on) and parses the Crown column.
    LevelDataItem(std::shared_ptr<const Row> row, int maxUnLockLevel);

    const Row& Data() const { return *data; }
    const std::shared_ptr<const Row>& DataPtr() const { return data; }

    int CrownCount() const { return crownCount; }
    // Publishes "Event_RefreshLevelItem" with the level, then persists.
    void SetCrownCount(int value);
    bool IsUnLock() const { return isUnLock; }
    // Publishes "Event_RefreshLevelItem" with the level; memory only.
    void SetIsUnLock(bool value);
    bool IsEnterLevel() const { return isEnterLevel; }
    void SetIsEnterLevel(bool value);

    // Called by the play view's hint button; levels have no first free hint.
    bool IsPromptFirst() const { return false; }
    void PromptLvl() {}

    const std::string& SaveCrownKey() const { return saveCrownKey; }
    const std::string& SaveEnterLevelKey() const { return saveEnterLevelKey; }

    // The parsed Crown column: 1 the ink budget, 2 and 3 the two- and three-crown limits.
    std::map<int, float> dicCrown;

    // "1,200;2,100;3,72.5" -> {1: 200, 2: 100, 3: 72.5}. Empty pieces are skipped; a
    // piece that is not "<integer>,<number>" is skipped with a warning naming `owner`.
    // Numbers always use a full stop as the decimal point, whatever the device's
    // language: the tables are written that way.
    static std::map<int, float> ParseCrown(std::string_view text, std::string_view owner);

private:
    void PublishRefresh() const;

    std::shared_ptr<const Row> data;
    int crownCount = 0;
    bool isUnLock = false;
    bool isEnterLevel = false;
    std::string saveCrownKey;
    std::string saveEnterLevelKey;
};

}  // namespace Game

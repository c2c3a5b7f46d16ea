/*
 * Joins one level's table row with its saved state. The constructor loads crowns and the entered
 * flag through two keys made from the row's ID, then derives the lock. Crown and lock changes set
 * the field before raising the refresh event, so listeners read the new value from the item.
 */
#include "game/data/LevelDataItem.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/Log.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/data/PlayerPrefsTools.h"

namespace Game {
namespace {

// Succeeds only when the whole text is one number: "12px" stops early with ptr before end, and an
// out-of-range value sets ec. Leading spaces and a plus sign are refused as well.
template <class Number>
bool ParseWhole(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

LevelDataItem::LevelDataItem(std::shared_ptr<const Row> row, int maxUnLockLevel) : data(std::move(row)) {
    saveCrownKey = PlayerPrefsTools::LevelCrownCountKey(data->ID());
    saveEnterLevelKey = PlayerPrefsTools::LevelEnterLevelKey(data->ID());
    crownCount = PlayerPrefsTools::GetInt(saveCrownKey, 0);
    isEnterLevel = PlayerPrefsTools::GetBool(saveEnterLevelKey, false);
    PlayerPrefsTools::SetData(saveEnterLevelKey, isEnterLevel);
    // A level with UnlockPreposition 4 is open once the highest passed level is 4 or more; with 0
    // it is open from the first start.
    isUnLock = maxUnLockLevel >= data->UnlockPreposition();
    dicCrown = ParseCrown(data->Crown(), "Level_Item " + std::to_string(data->ID()));
}

std::map<int, float> LevelDataItem::ParseCrown(std::string_view text, std::string_view owner) {
    std::map<int, float> crowns;
    while (!text.empty()) {
        const std::size_t split = text.find(';');
        const std::string_view piece = text.substr(0, split);
        // For "1,200;2,100" the first round takes "1,200" and leaves "2,100"; the second finds no
        // semicolon, takes the rest and ends the loop.
        text = split == std::string_view::npos ? std::string_view{} : text.substr(split + 1);
        if (piece.empty()) continue;

        const std::size_t comma = piece.find(',');
        int key = 0;
        float value = 0;
        // The finite check is needed because from_chars accepts "inf" and "nan" for a float. The
        // split is at the first comma, so "1,2,3" fails on the leftover ",3".
        const bool ok = comma != std::string_view::npos && ParseWhole(piece.substr(0, comma), key) &&
                        ParseWhole(piece.substr(comma + 1), value) && std::isfinite(value);
        if (!ok) {
            Engine::Log::Warning(std::string(owner) + ": Crown piece '" + std::string(piece) +
                                 "' is not <key>,<number>; skipped");
            continue;
        }
        crowns[key] = value;  // a repeated key keeps the last value
    }
    return crowns;
}

void LevelDataItem::PublishRefresh() const {
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_RefreshLevelItem, data->Level());
}

// While the event is raised the store still holds the old count, so a listener should read
// CrownCount() and not the key. The event carries the row's Level, whereas the key is made from
// its ID.
void LevelDataItem::SetCrownCount(int value) {
    crownCount = value;
    PublishRefresh();
    PlayerPrefsTools::SetData(saveCrownKey, crownCount);
}

void LevelDataItem::SetIsUnLock(bool value) {
    isUnLock = value;
    PublishRefresh();
}

void LevelDataItem::SetIsEnterLevel(bool value) {
    isEnterLevel = value;
    PlayerPrefsTools::SetData(saveEnterLevelKey, isEnterLevel);
}

}  // namespace Game

/*
 * Wraps each table row in one ItemTempData and answers the queries by scanning that list. The
 * pointers handed out share these items, so a change made through one shows in later queries.
 * GetSelectData falls back to GetNormalData, which falls back to the first item.
 */
#include "game/data/ItemTempDataModule.h"

namespace Game {

// Building the items also writes preferences, such as a fresh install's default selection, so
// creating the module changes the store.
ItemTempDataModule::ItemTempDataModule(LocalModels::LocalModelManager& tables)
    : list(tables.GetItemTemp_AwardModelInstance().GetAllElements()) {
    listData.reserve(list.size());
    for (const auto& row : list) listData.push_back(std::make_shared<ItemTempData>(row));
}

std::vector<ItemTempDataModule::ItemPtr> ItemTempDataModule::GetDataListByType(ItemTempType type) const {
    std::vector<ItemPtr> result;
    for (const auto& item : listData) {
        if (item->Type() == type) result.push_back(item);
    }
    return result;
}

ItemTempDataModule::ItemPtr ItemTempDataModule::GetDataByID(int id) const {
    for (const auto& item : listData) {
        if (item->Data().ID() == id) return item;
    }
    return nullptr;
}

ItemTempDataModule::ItemPtr ItemTempDataModule::GetDataByType(ItemTempType type) const {
    for (const auto& item : listData) {
        if (item->Type() == type) return item;
    }
    return nullptr;
}

ItemTempDataModule::ItemPtr ItemTempDataModule::GetSelectData(ItemTempType type) const {
    for (const auto& item : listData) {
        if (item->Type() == type && item->IsSelect()) return item;
    }
    return GetNormalData(type);
}

ItemTempDataModule::ItemPtr ItemTempDataModule::GetNormalData(ItemTempType type) const {
    for (const auto& item : listData) {
        if (item->Type() == type && item->Data().IsNormar() == 1) return item;
    }
    // May be of another kind, so a caller that depends on the kind has to check Type().
    return listData.empty() ? nullptr : listData.front();
}

bool ItemTempDataModule::IsGetAllItem() const {
    for (const auto& item : listData) {
        if (!item->IsHave()) return false;
    }
    // Also reached with an empty table, where no item is left unowned.
    return true;
}

}  // namespace Game

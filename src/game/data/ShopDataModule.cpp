/*
 * Wraps each row of the shop table in a ShopItemData once, at construction, and answers lookups by
 * scanning or indexing those wrappers in table order. `list` and `listData` are filled in
 * parallel, so one index names the same row in both. An item's kind comes from the item module,
 * not from the shop row.
 */
#include "game/data/ShopDataModule.h"

#include <string>

#include "engine/Log.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"

namespace Game {

ShopDataModule::ShopDataModule(LocalModels::LocalModelManager& tables)
    : list(tables.GetShop_ShopModelInstance().GetAllElements()) {
    listData.reserve(list.size());
    for (const auto& row : list) listData.push_back(std::make_shared<ShopItemData>(row));
}

ShopDataModule::ItemPtr ShopDataModule::GetDataByID(int id) const {
    for (const auto& entry : listData) {
        if (entry->Data().ID() == id) return entry;
    }
    return nullptr;
}

ShopDataModule::ItemPtr ShopDataModule::GetDataByIndex(int index) const {
    // With 3 entries, 0 to 2 are valid, while -1 and 3 return empty.
    if (index < 0 || static_cast<std::size_t>(index) >= listData.size()) {
        Engine::Log::Info("ShopDataModule: no entry at index " + std::to_string(index));
        return nullptr;
    }
    return listData[static_cast<std::size_t>(index)];
}

std::vector<ShopDataModule::ItemPtr> ShopDataModule::GetDataListByType(ItemTempType type) const {
    std::vector<ItemPtr> result;
    // Fetched at each call, so constructing this module does not need the item module.
    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    if (!items) {
        Engine::Log::Info("ShopDataModule: no item module to sort the shop by kind");
        return result;
    }
    for (const auto& entry : listData) {
        const auto item = items->GetDataByID(entry->Data().ItemId());
        // An entry whose item the item module can't find is left out.
        if (item && item->Type() == type) result.push_back(entry);
    }
    return result;
}

ShopDataModule::ItemPtr ShopDataModule::GetDataByItemID(int itemID) const {
    for (const auto& entry : listData) {
        if (entry->Data().ItemId() == itemID) return entry;
    }
    Engine::Log::Info("itemID = " + std::to_string(itemID));
    return nullptr;
}

}  // namespace Game

// The shop's entries (table Shop_Shop): which item each sells and for how much gold.
#pragma once

#include <memory>
#include <vector>

#include "game/core/GameTypes.h"
#include "game/data/DataModule.h"
#include "game/data/LocalModels/LocalModelManager.h"

namespace Game {

class ShopItemData : public DataItemBase {
public:
    using Row = LocalModels::Bean::Shop_Shop;

    explicit ShopItemData(std::shared_ptr<const Row> row)
        : data(std::move(row)), type(static_cast<ItemType>(data->Type())) {}

    const Row& Data() const { return *data; }
    const std::shared_ptr<const Row>& DataPtr() const { return data; }
    // The row's currency; purchases are paid in gold whatever it says.
    ItemType Type() const { return type; }

private:
    std::shared_ptr<const Row> data;
    ItemType type;
};

class ShopDataModule : public DataModule {
public:
    using Row = LocalModels::Bean::Shop_Shop;
    using ItemPtr = std::shared_ptr<ShopItemData>;

    explicit ShopDataModule(LocalModels::LocalModelManager& tables);

    // The first entry with that row ID, or empty.
    ItemPtr GetDataByID(int id) const;
    // The entry at that position; empty (logged) outside the list.
    ItemPtr GetDataByIndex(int index) const;
    // Every entry whose item (looked up in the item module) is of that kind, table order.
    std::vector<ItemPtr> GetDataListByType(ItemTempType type) const;
    // The first entry selling that item; empty (logged "itemID = " + itemID) when none.
    ItemPtr GetDataByItemID(int itemID) const;

    std::vector<std::shared_ptr<const Row>> list;
    std::vector<ItemPtr> listData;
};

}  // namespace Game

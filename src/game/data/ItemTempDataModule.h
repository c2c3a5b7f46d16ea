// Every collectable of table ItemTemp_Award with the player's ownership and selection.
// The queries walk the items in table order.
#pragma once

#include <memory>
#include <vector>

#include "game/core/GameTypes.h"
#include "game/data/DataModule.h"
#include "game/data/ItemTempData.h"
#include "game/data/LocalModels/LocalModelManager.h"

namespace Game {

class ItemTempDataModule : public DataModule {
public:
    using Row = LocalModels::Bean::ItemTemp_Award;
    using ItemPtr = std::shared_ptr<ItemTempData>;

    explicit ItemTempDataModule(LocalModels::LocalModelManager& tables);

    // Every item of that kind (a new list).
    std::vector<ItemPtr> GetDataListByType(ItemTempType type) const;
    // The first item with that row ID, or empty.
    ItemPtr GetDataByID(int id) const;
    // The first item of that kind, or empty.
    ItemPtr GetDataByType(ItemTempType type) const;
    // The kind's item in use; the kind's default when none is selected.
    ItemPtr GetSelectData(ItemTempType type) const;
    // The kind's default (IsNormar 1); when the kind has none, the first item of the
    // whole list whatever its kind; empty only when there are no items at all.
    ItemPtr GetNormalData(ItemTempType type) const;

    // Whether the player owns every item of every kind.
    bool IsGetAllItem() const;

    std::vector<std::shared_ptr<const Row>> list;
    std::vector<ItemPtr> listData;
};

}  // namespace Game

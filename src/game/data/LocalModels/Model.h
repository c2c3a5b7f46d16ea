// The thin facade of each table that the rest of the game uses (Level_ItemModel, ...).
// Building one loads its table.
#pragma once

#include <memory>
#include <vector>

#include "game/data/LocalModels/ModelImpl.h"

namespace Game::LocalModels::Model {

template <class Row>
class TableModel {
public:
    using Impl = ModelImpl::TableModelImpl<Row>;

    TableModel() : modelImpl(std::make_unique<Impl>()) {}

    // The row or empty (logged); callers must handle empty.
    std::shared_ptr<const Row> GetElementById(int id) const { return modelImpl->GetElementById(id); }
    const std::vector<std::shared_ptr<const Row>>& GetAllElements() const { return modelImpl->GetAllElement(); }
    bool ReadSucceeded() const { return modelImpl->ReadSucceeded(); }

private:
    std::unique_ptr<Impl> modelImpl;
};

#define INKBLOOM_DECLARE_MODEL(table) using table##Model = TableModel<Bean::table>;
INKBLOOM_CONFIG_TABLES(INKBLOOM_DECLARE_MODEL)
#undef INKBLOOM_DECLARE_MODEL

}  // namespace Game::LocalModels::Model

// The lucky wheel's slots (table Turntable_Award). The table is read the first time the
// wheel asks for it, not at start-up.
#pragma once

#include <memory>
#include <vector>

#include "game/data/DataModule.h"
#include "game/data/LocalModels/LocalModelManager.h"

namespace Game {

class TurntableDataModule : public DataModule {
public:
    using Row = LocalModels::Bean::Turntable_Award;

    explicit TurntableDataModule(std::shared_ptr<LocalModels::LocalModelManager> tables) : tables(std::move(tables)) {}

    // The rows in file order (the table's own list); the wheel shows the first six.
    const std::vector<std::shared_ptr<const Row>>& GetAllItems() const;

private:
    std::shared_ptr<LocalModels::LocalModelManager> tables;
};

}  // namespace Game

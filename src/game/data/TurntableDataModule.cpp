/*
 * Hands out the award table's own row list by reference, without copying it.
 */
#include "game/data/TurntableDataModule.h"

namespace Game {

const std::vector<std::shared_ptr<const TurntableDataModule::Row>>& TurntableDataModule::GetAllItems() const {
    return tables->GetTurntable_AwardModelInstance().GetAllElements();
}

}  // namespace Game

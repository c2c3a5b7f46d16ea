/*
 * Fills and empties the name-to-module map that GetDataModule searches. Register stores a module
 * before calling its OnRegister, so that hook can already find it; removal calls OnUnregister
 * while the entry is still in the map.
 */
#include "game/data/DataModuleManager.h"

#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataModule.h"
#include "game/data/ShopDataModule.h"
#include "game/data/TurntableDataModule.h"

namespace Game {

void DataModuleManager::RegisterDataModule() {
    localModelManager = std::make_shared<LocalModels::LocalModelManager>();
    Register(std::make_shared<LevelDataModule>(*localModelManager));
    Register(std::make_shared<ShopDataModule>(*localModelManager));
    Register(std::make_shared<ItemTempDataModule>(*localModelManager));
    // The wheel module receives the shared pointer itself, the three above only a reference, so
    // the holder has to be created first.
    Register(std::make_shared<TurntableDataModule>(localModelManager));
}

void DataModuleManager::Register(std::shared_ptr<DataModule> dm) {
    if (!dm) return;
    const std::string name = dm->GetName();
    if (const auto it = dmDic.find(name); it != dmDic.end()) it->second->OnUnregister();
    dmDic[name] = dm;
    dm->OnRegister();
}

void DataModuleManager::Unregister(const DataModule& dm) {
    const std::string name = dm.GetName();
    const auto it = dmDic.find(name);
    if (it == dmDic.end()) return;
    const std::shared_ptr<DataModule> stored = it->second;  // alive through its own hook
    stored->OnUnregister();
    // Erased by name because the hook may have changed the map since the lookup.
    dmDic.erase(name);
}

void DataModuleManager::ClearAll() {
    // Looping over a copy keeps the iterator valid when a hook adds or removes a module.
    const auto modules = dmDic;  // hooks may look at the registry
    for (const auto& [name, module] : modules) module->OnUnregister();
    dmDic.clear();
}

}  // namespace Game

// The registry of the data modules: every part of the game reaches a module by its
// class, DataModuleManager::Instance().GetDataModule<LevelDataModule>(). Also holds the
// config tables for the whole run.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/TypeName.h"
#include "game/core/SingletonClass.h"
#include "game/data/DataModule.h"
#include "game/data/LocalModels/LocalModelManager.h"

namespace Game {

class DataModuleManager : public SingletonClass<DataModuleManager> {
public:
    // At start-up: the table holder, then the level, shop, item and wheel modules, in
    // that order (each loads its table and reads the saved progress).
    void RegisterDataModule();

    // Stores dm under its name (the one it replaces is told first), then tells dm.
    void Register(std::shared_ptr<DataModule> dm);
    void Unregister(const DataModule& dm);
    void ClearAll();

    // The registered module of class T, or empty.
    template <class T>
    std::shared_ptr<T> GetDataModule() const {
        const auto it = dmDic.find(Engine::TypeNameOf<T>());
        return it == dmDic.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }

    const std::map<std::string, std::shared_ptr<DataModule>>& Modules() const { return dmDic; }

    // The config tables; empty until RegisterDataModule.
    std::shared_ptr<LocalModels::LocalModelManager> localModelManager;

private:
    friend class SingletonClass<DataModuleManager>;
    DataModuleManager() = default;

    std::map<std::string, std::shared_ptr<DataModule>> dmDic;
};

}  // namespace Game

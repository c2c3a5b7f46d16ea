// The base of the data modules: objects that join the read-only config tables with the
// player's saved progress and that the rest of the game reaches through
// DataModuleManager by their class.
#pragma once

#include <string>

namespace Game {

class IDataModule {
public:
    virtual ~IDataModule() = default;
    virtual std::string GetName() const = 0;
    virtual void OnRegister() = 0;
    virtual void OnUnregister() = 0;
};

class DataModule : public IDataModule {
public:
    // The name of the object's own class ("LevelDataModule"): the registry's key.
    std::string GetName() const override;
    void OnRegister() override {}
    void OnUnregister() override {}
};

// Common base of the per-row items that views keep (levels, shop entries).
class DataItemBase {
public:
    virtual ~DataItemBase() = default;
};

}  // namespace Game

// Base of the plain managers (DataModuleManager, MediatorMgr, JsonControl, GameManager):
// created on first use and kept as long as the game context (the whole run for the
// game; one test for a test). The manager itself lives in the context's singleton store.
#pragma once

#include "game/core/SingletonStore.h"

namespace Game {

template <class T>
class SingletonClass {
public:
    static T& Instance() {
        return SingletonStore::Current().GetOrCreate<T>([] { return new T(); });
    }

protected:
    SingletonClass() = default;
};

}  // namespace Game

// Base of the plain managers (DataModuleManager, MediatorMgr, JsonControl, GameManager):
// created on first use and kept for the whole run.
#pragma once

#include <memory>

namespace Game {

template <class T>
class SingletonClass {
public:
    static T& Instance() {
        if (!_instance) _instance.reset(new T());
        return *_instance;
    }
    // Tests and tools start from a fresh manager; the game never calls this.
    static void DestroyInstance() { _instance.reset(); }

protected:
    SingletonClass() = default;

private:
    static inline std::unique_ptr<T> _instance;
};

}  // namespace Game

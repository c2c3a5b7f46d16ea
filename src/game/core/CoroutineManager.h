// Named hosts for routines that belong to no particular view: each key gets a
// "Time Script" object under "Time Parent"; destroying a host ends all its routines.
#pragma once

#include <map>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"

namespace Game {

enum class CoroutineManagerType : int { ResourcesLoad = 0 };

class CoroutineScript : public Engine::Component {
public:
    Engine::CoroutineHandle Run(Engine::Coroutine routine) { return StartCoroutine(std::move(routine)); }
    // Removes the host's object, which ends every routine running on it.
    void DestroySelf();
};

class CoroutineManager {
public:
    static Engine::CoroutineHandle CreateCoroutine(CoroutineManagerType index, Engine::Coroutine routine);
    static void DestroyCoroutine(CoroutineManagerType index);
    static void DestroyCoroutine(const std::vector<CoroutineManagerType>& indexs);
    static void DestroyAllCoroutine();

    // For tests: the host object of a key, nullptr when there is none.
    static Engine::GameObject* HostOf(CoroutineManagerType index);
    static Engine::GameObject* Target() { return m_target.Get(); }

private:
    static inline Engine::Ref<Engine::GameObject> m_target;
    static inline std::map<CoroutineManagerType, Engine::Ref<CoroutineScript>> m_dic;
};

}  // namespace Game

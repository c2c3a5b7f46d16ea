#include "game/core/CoroutineManager.h"

#include "engine/Scene.h"
#include "engine/Transform.h"

namespace Game {

void CoroutineScript::DestroySelf() { Engine::DestroyImmediate(gameObject()); }

Engine::CoroutineHandle CoroutineManager::CreateCoroutine(CoroutineManagerType index, Engine::Coroutine routine) {
    auto it = m_dic.find(index);
    if (it != m_dic.end() && it->second) return it->second->Run(std::move(routine));

    // The parent is made whenever it is missing, also when a key's old host and the
    // parent were both removed: a host is never left without its parent.
    if (!m_target) m_target = Engine::GameObject::Create("Time Parent");
    Engine::GameObject* host = Engine::GameObject::Create("Time Script", m_target->transform());
    auto* script = host->AddComponent<CoroutineScript>();
    m_dic[index] = script;
    return script->Run(std::move(routine));
}

void CoroutineManager::DestroyCoroutine(CoroutineManagerType index) {
    auto it = m_dic.find(index);
    if (it == m_dic.end() || !it->second) return;
    it->second->DestroySelf();
    it->second.Reset();  // the key stays registered, with no host
}

void CoroutineManager::DestroyCoroutine(const std::vector<CoroutineManagerType>& indexs) {
    for (CoroutineManagerType index : indexs) DestroyCoroutine(index);
}

void CoroutineManager::DestroyAllCoroutine() {
    for (auto& [key, host] : m_dic) {
        if (host) host->DestroySelf();
    }
    m_dic.clear();
}

Engine::GameObject* CoroutineManager::HostOf(CoroutineManagerType index) {
    auto it = m_dic.find(index);
    return it != m_dic.end() && it->second ? it->second->gameObject() : nullptr;
}

}  // namespace Game

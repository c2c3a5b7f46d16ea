// Base of the managers that live as a component in the scene (UIManager, GameControl,
// MapControl, ...): found in the scene, or created on demand on an object of its own
// that survives scene changes.
#pragma once

#include <mutex>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TypeName.h"

namespace Game {

template <class T>
class Singleton : public Engine::Component {
public:
    static T* Instance() {
        // Reentrant like the lock the lookup is modelled on: a creation step may read Instance.
        std::lock_guard guard(_lock);
        if (T* stored = _instance.Get()) return stored;

        Engine::Scene& scene = Engine::Scene::Active();
        _instance = scene.FindObjectOfType<T>();
        if (scene.FindObjectsOfType<T>().size() > 1) {
            Engine::Log::Info(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
                "scene might fix it.");
            return _instance.Get();
        }
        if (!_instance) {
            const std::string typeName = Engine::TypeNameOf<T>();
            Engine::GameObject* holder = scene.CreateGameObject("(singleton) " + typeName);
            _instance = holder->AddComponent<T>();
            holder->SetSurvivesSceneChange(true);
            Engine::Log::Info("[Singleton] An instance of " + typeName + " is needed in the scene, so '" + holder->Name() +
                              "' was created and will survive scene changes.");
        } else {
            Engine::Log::Info("[Singleton] Using instance already created: " + _instance->gameObject()->Name());
        }
        return _instance.Get();
    }
    static void SetInstance(T* value) { _instance = value; }
    static bool HasInstance() { return static_cast<bool>(_instance); }

protected:
    // The creation step; derived types extend it and call this first.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (!_instance) {
            _instance = self;
        } else if (_instance.Get() != self) {
            Engine::DestroyImmediate(gameObject());
        }
    }
    void OnDestroy() override {
        if (_instance.Get() == static_cast<T*>(this) || !_instance) _instance.Reset();
    }

private:
    static inline Engine::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
};

}  // namespace Game

// Base of the components that must outlive every scene change (LogEvent): created on an
// object of their own when first asked for, named after the type or after T::holderName
// when the type gives one (DownLoad's "DownLoadManager").
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Scene.h"
#include "engine/TypeName.h"

namespace Game {

template <class T>
class SingletonDonDestroy : public Engine::Component {
public:
    static T* Instance() {
        if (!_instance) {
            Engine::GameObject* holder = Engine::Scene::Active().CreateGameObject(HolderName());
            holder->SetSurvivesSceneChange(true);
            _instance = holder->AddComponent<T>();
        }
        return _instance.Get();
    }

protected:
    // The creation step; derived types extend it and call this first.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (_instance && _instance.Get() != self) {
            Engine::DestroyImmediate(gameObject());
            return;
        }
        if (!_instance) {
            _instance = self;
            gameObject()->SetSurvivesSceneChange(true);
        }
    }

private:
    static std::string HolderName() {
        if constexpr (requires { T::holderName; }) {
            return std::string(T::holderName);
        } else {
            return Engine::TypeNameOf<T>();
        }
    }

    static inline Engine::Ref<T> _instance;
};

}  // namespace Game

// What the rest of the game may ask of a view: its registry id, its root object, and
// the four lifecycle steps (subscriptions made while open, and the open and close
// refreshes).
#pragma once

#include <string>

namespace Engine {
class GameObject;
}

namespace Game {

class IMediator {
public:
    virtual ~IMediator() = default;

    virtual std::string MediatorName() const = 0;
    virtual Engine::GameObject* ViewComponent() const = 0;
    virtual void SetViewComponent(Engine::GameObject* value) = 0;
    virtual void OnRegister() = 0;
    virtual void OnUnRegister() = 0;
    virtual void OnOpen() = 0;
    virtual void OnClose() = 0;
};

}  // namespace Game

// The flying-coins effect: coins burst up from the middle of the screen with a caption
// ("+ 50" after a wheel prize, nothing after video gold) and the effect removes itself
// 1.7 seconds later. Every play makes a new effect from "Prefabs/UI/GetGold" under the
// root canvas, so several can be on screen at once.
//
//     GetGoldTween::Play("+ " + std::to_string(amount));
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace Engine {
class UITween;
}

namespace Game {

class GetGoldTween : public Engine::Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/GetGold";
    static constexpr float LifeSeconds = 1.7f;

    // The tweens on the active elements of the effect, collected when it is made.
    std::vector<Engine::Ref<Engine::UITween>> twns;

    // The new effect, or nullptr (logged) without the template or a root canvas.
    static GetGoldTween* Play(const std::string& con);

    void Awake() override;

private:
    void Run(const std::string& con);
    Engine::Coroutine DestroyLater();
};

}  // namespace Game

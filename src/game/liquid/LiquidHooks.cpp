/*
 * Each query looks up the current context's hooks afresh, so installing or removing one takes
 * effect at the next call. An installed hook's answer is final; without one, the touch queries
 * fall back on the UI toolkit, while the state and count queries report that nobody answered.
 */
#include "game/liquid/LiquidHooks.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameContext.h"

namespace Game {

LiquidHooks& LiquidHooks::Instance() { return GameContext::Current().liquidHooks; }

std::optional<GameState> LiquidHooks::CurrentGameState() {
    const auto& hook = Instance().gameState;
    // Calling an empty std::function throws, so its absence becomes an empty optional first.
    if (!hook) return std::nullopt;
    return hook();
}

bool LiquidHooks::ShowOutTime(std::function<void()> callBack) {
    const auto& hook = Instance().showOutTime;
    // With no hook, callBack is dropped without being called, and false tells the caller so.
    return hook ? hook(std::move(callBack)) : false;
}

bool LiquidHooks::IsTouchOverUI(int fingerId) {
    const auto& hook = Instance().isTouchOverUI;
    return hook ? hook(fingerId) : Engine::EventSystem::IsTouchOverUI(fingerId);
}

Engine::Vector2 LiquidHooks::ScreenToUIPoint(Engine::Vector2 screenPixels) {
    if (const auto& hook = Instance().screenToUIPoint) return hook(screenPixels);
    // The view framework's root is the screen-space canvas "Canvas": its world units are
    // screen pixels.
    if (const Engine::GameObject* root = Engine::Scene::Active().Find(UIRootName)) {
        // A root with another kind of transform also falls through to the centre-based result.
        if (const auto* rect = dynamic_cast<const Engine::RectTransform*>(root->transform()))
            return rect->WorldToLocal(screenPixels);
    }
    // On an 800 x 600 screen, (500, 300) gives (100, 0).
    return screenPixels - Engine::Vector2(static_cast<float>(Engine::Screen::width) * 0.5f,
                                          static_cast<float>(Engine::Screen::height) * 0.5f);
}

}  // namespace Game

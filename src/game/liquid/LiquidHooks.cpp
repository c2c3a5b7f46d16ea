#include "game/liquid/LiquidHooks.h"

#include "engine/Screen.h"

namespace Game {

LiquidHooks& LiquidHooks::Instance() {
    static LiquidHooks hooks;
    return hooks;
}

void LiquidHooks::Reset() { Instance() = LiquidHooks{}; }

std::optional<GameState> LiquidHooks::CurrentGameState() {
    const auto& hook = Instance().gameState;
    if (!hook) return std::nullopt;
    return hook();
}

bool LiquidHooks::ShowOutTime(std::function<void()> callBack) {
    const auto& hook = Instance().showOutTime;
    return hook ? hook(std::move(callBack)) : false;
}

bool LiquidHooks::IsTouchOverUI(int fingerId) {
    const auto& hook = Instance().isTouchOverUI;
    return hook ? hook(fingerId) : false;
}

Engine::Vector2 LiquidHooks::ScreenToUIPoint(Engine::Vector2 screenPixels) {
    if (const auto& hook = Instance().screenToUIPoint) return hook(screenPixels);
    return screenPixels - Engine::Vector2(static_cast<float>(Engine::Screen::width) * 0.5f,
                                          static_cast<float>(Engine::Screen::height) * 0.5f);
}

}  // namespace Game

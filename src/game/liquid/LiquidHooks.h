// What the line drawer and the emitter need from the parts above them: the flow
// controller's state, the play view's final count, and the UI toolkit's touch facts.
// Those parts install the hooks when they start; the liquid code only calls through
// here, so it builds and runs on its own (tests, benchmarks, the level checker).
//
//     LiquidHooks::Instance().gameState = [] { return GameControl::Instance()->GameSte(); };
//     LiquidHooks::Instance().showOutTime = [](std::function<void()> done) {
//         PlayView* view = open play view; if (!view) return false;
//         view->OnOutTime(std::move(done)); return true;
//     };
//     LiquidHooks::Instance().isTouchOverUI = [](int finger) { return EventSystem::IsTouchOverUI(finger); };
//     LiquidHooks::Instance().screenToUIPoint = [](Vector2 pixels) { return point in the UI root; };
#pragma once

#include <functional>
#include <optional>

#include "engine/Math.h"
#include "game/core/GameTypes.h"

namespace Game {

struct LiquidHooks {
    // GameControl's current state. Without it the emitter judges on its own between
    // StartGenerator and its verdict (or ClearAll).
    std::function<GameState()> gameState;
    // PlayView.OnOutTime(callBack) on the open play view: shows 3, 2, 1, 0 a second apart,
    // then calls callBack. Returns false when no play view is open.
    std::function<bool(std::function<void()> callBack)> showOutTime;
    // Whether the touch of this finger began over a user-interface element.
    std::function<bool(int fingerId)> isTouchOverUI;
    // Screen pixels (y up) to the local coordinates of the UI root's rectangle, through
    // the UI canvas's camera: what the touch events carry.
    std::function<Engine::Vector2(Engine::Vector2 screenPixels)> screenToUIPoint;

    static LiquidHooks& Instance();
    // All hooks removed (tests).
    static void Reset();

    // The controller's state, or nothing without a controller.
    static std::optional<GameState> CurrentGameState();
    // False when no play view could take the count (or no hook is installed).
    static bool ShowOutTime(std::function<void()> callBack);
    // Without a UI toolkit nothing is UI: false.
    static bool IsTouchOverUI(int fingerId);
    // Without a UI toolkit: pixels from the centre of the screen.
    static Engine::Vector2 ScreenToUIPoint(Engine::Vector2 screenPixels);
};

}  // namespace Game

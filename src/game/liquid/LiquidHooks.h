// What the line drawer and the emitter need from the parts above them: the flow
// controller's state and the play view's final count. The hooks are a member of the game
// context (GameContext::liquidHooks); the flow controller installs gameState when it is
// created (and removes it when it goes), the flow start-up (InstallFlowStartup) installs
// showOutTime. The liquid code only calls through here, so it builds and runs on its own
// (tests, benchmarks, the level checker); a new context starts with no hooks.
//
//     LiquidHooks::Instance().gameState = [] { return GameControl::Instance()->GameSte(); };
//     LiquidHooks::Instance().showOutTime = [](std::function<void()> done) {
//         PlayView* view = the open play view; if (!view) return false;
//         view->OnOutTime(std::move(done)); return true;
//     };
//
// The touch facts come from the UI toolkit itself (the event system and the root canvas
// "Canvas"); their hooks only replace that where a caller wants another answer.
#pragma once

#include <functional>
#include <optional>

#include "engine/Math.h"
#include "game/core/GameTypes.h"

namespace Game {

struct LiquidHooks {
    static constexpr const char* UIRootName = "Canvas";

    // GameControl's current state. Without it the emitter judges on its own between
    // StartGenerator and its verdict (or ClearAll).
    std::function<GameState()> gameState;
    // PlayView.OnOutTime(callBack) on the open play view: shows 3, 2, 1, 0 a second apart,
    // then calls callBack. Returns false when no play view is open.
    std::function<bool(std::function<void()> callBack)> showOutTime;
    // Replaces the event system's answer to "did this finger's touch begin over the UI".
    std::function<bool(int fingerId)> isTouchOverUI;
    // Replaces the conversion of screen pixels into the UI root's local coordinates.
    std::function<Engine::Vector2(Engine::Vector2 screenPixels)> screenToUIPoint;

    // The current game context's hooks.
    static LiquidHooks& Instance();

    // The controller's state, or nothing without a controller.
    static std::optional<GameState> CurrentGameState();
    // False when no play view could take the count (or no hook is installed).
    static bool ShowOutTime(std::function<void()> callBack);
    // Whether the touch began over a UI element that takes touches (EventSystem).
    static bool IsTouchOverUI(int fingerId);
    // Screen pixels (y up) in the local units of the UI root's rectangle (the root canvas
    // "Canvas", which is screen-space): what the touch events carry. Without a root
    // canvas: pixels from the centre of the screen.
    static Engine::Vector2 ScreenToUIPoint(Engine::Vector2 screenPixels);
};

}  // namespace Game

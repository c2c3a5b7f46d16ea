// What the level's obstacles need from the parts above them: whether line drawing is on
// (the line drawer) and a way to restart the level (the flow controller). The hooks are
// a member of the game context (GameContext::levelHooks); those parts install them when
// they are created (DrawLineManager::Awake, GameControl::Awake) and the flow controller
// removes its own when it goes. The obstacles only call through here, so the level code
// builds and runs on its own; a new context starts with no hooks.
//
//     LevelHooks::Instance().isDrawLineEnable = [] { return DrawLineManager::Instance->IsDrawLineEnable(); };
//     LevelHooks::Instance().restartGame = [] { GameControl::Instance()->RestartGame(); };
#pragma once

#include <functional>

namespace Game {

struct LevelHooks {
    // DrawLineManager's IsDrawLineEnable.
    std::function<bool()> isDrawLineEnable;
    // GameControl's RestartGame.
    std::function<void()> restartGame;

    // The current game context's hooks.
    static LevelHooks& Instance();

    // Without a line drawer nobody can be drawing: false.
    static bool IsDrawLineEnable();
    // Without a flow controller there is nothing to restart: an info line is logged.
    static void RestartGame();
};

}  // namespace Game

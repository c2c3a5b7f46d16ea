/*
 * Forwards each call to the hook in the current game context, looked up anew every time, with a
 * fixed fallback when that hook is empty.
 */
#include "game/level/LevelHooks.h"

#include "engine/Log.h"
#include "game/core/GameContext.h"

namespace Game {

LevelHooks& LevelHooks::Instance() { return GameContext::Current().levelHooks; }

bool LevelHooks::IsDrawLineEnable() {
    const auto& hook = Instance().isDrawLineEnable;
    return hook ? hook() : false;
}

void LevelHooks::RestartGame() {
    if (const auto& hook = Instance().restartGame) {
        hook();
        return;
    }
    Engine::Log::Info("Level: no flow controller to restart the level");
}

}  // namespace Game

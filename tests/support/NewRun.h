// A new start of the game inside one test (progress read back from the store, nothing
// of the earlier run installed): a fresh game context, current until the scope ends.
// The scene's objects go before it, so the ones made in the new run never outlive the
// context they use.
#pragma once

#include "engine/Scene.h"
#include "game/core/GameContext.h"

namespace TestSupport {

class NewRun {
public:
    explicit NewRun(Engine::Scene& scene) : scene(scene) {}
    ~NewRun() { scene.UnloadAll(false); }
    NewRun(const NewRun&) = delete;
    NewRun& operator=(const NewRun&) = delete;

private:
    Engine::Scene& scene;
    Game::ContextScope context;
};

}  // namespace TestSupport

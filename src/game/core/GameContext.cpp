#include "game/core/GameContext.h"

#include <cstdlib>

#include "engine/Log.h"

namespace Game {
namespace {

// The one pointer of the model: which context the accessors reach.
GameContext* current = nullptr;

}  // namespace

GameContext::GameContext() : random(std::random_device{}()) {}

GameContext::~GameContext() {
    // A manager that asks for another one (or for a hook) while it goes reaches this
    // context, whichever is current.
    GameContext* const before = current;
    current = this;
    singletons.Clear();
    current = before == this ? nullptr : before;
}

GameContext& GameContext::Current() {
    if (!current) [[unlikely]] {
        Engine::Log::Error(
            "GameContext: no game context is current. The application, each tool and each benchmark must own "
            "one (Game::ContextScope) before any game code runs; tests get one per test from the test support.");
        std::abort();
    }
    return *current;
}

void GameContext::SetCurrent(GameContext* context) { current = context; }

SingletonStore& SingletonStore::Current() { return GameContext::Current().singletons; }

ContextScope::ContextScope() : previous(current), context(std::make_unique<GameContext>()) {
    GameContext::SetCurrent(context.get());
}

ContextScope::~ContextScope() {
    context.reset();
    GameContext::SetCurrent(previous);
}

}  // namespace Game

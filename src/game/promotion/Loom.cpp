#include "game/promotion/Loom.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/core/GameContext.h"

namespace Game {

void Loom::Queue::Post(Action action) {
    if (!action) return;
    std::lock_guard lock(mutex);
    actions.push_back(std::move(action));
}

std::vector<Loom::Action> Loom::Queue::TakeAll() {
    std::vector<Action> taken;
    std::lock_guard lock(mutex);
    taken.swap(actions);
    return taken;
}

bool Loom::Queue::Empty() const {
    std::lock_guard lock(mutex);
    return actions.empty();
}

void Loom::Init() {
    // Under the queue's lock like every other use of the dispatcher's class-wide state;
    // creating the object does not touch the queue, so no action can wait on it.
    const std::shared_ptr<Queue> queue = MainThreadQueue();
    std::lock_guard lock(queue->mutex);
    Instance();
}

void Loom::ExecuteOnMainThread(Action action) { MainThreadQueue()->Post(std::move(action)); }

std::shared_ptr<Loom::Queue> Loom::MainThreadQueue() { return GameContext::Current().loomQueue; }

void Loom::Update() {
    // This frame's batch only: what an action posts waits for the next frame, so an
    // action that keeps posting cannot hold the frame forever.
    std::vector<Action> batch = MainThreadQueue()->TakeAll();
    for (Action& action : batch) {
        try {
            action();
        } catch (const std::exception& error) {
            Engine::Log::Error(std::string("Loom: a main-thread action failed: ") + error.what());
        }
    }
}

void Loom::OnDestroy() { Engine::Destroy(gameObject()); }

}  // namespace Game

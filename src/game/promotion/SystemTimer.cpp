#include "game/promotion/SystemTimer.h"

#include <utility>

namespace Game {

SystemTimer::SystemTimer(std::shared_ptr<Loom::Queue> queue, std::chrono::milliseconds delay,
                         std::function<void()> action) {
    worker = std::thread([state = shared, queue = std::move(queue), delay, action = std::move(action)]() mutable {
        {
            std::unique_lock lock(state->mutex);
            if (state->wake.wait_for(lock, delay, [&state] { return state->stopped; })) return;
        }
        // The worker touches nothing of the game: the action goes to the main thread,
        // which checks the cancel flag before running it.
        state->posted = true;
        queue->Post([state, action = std::move(action)] {
            if (!state->cancelled && action) action();
        });
    });
}

SystemTimer::~SystemTimer() { Stop(); }

void SystemTimer::Stop() {
    shared->cancelled = true;
    {
        std::lock_guard lock(shared->mutex);
        shared->stopped = true;
    }
    shared->wake.notify_all();
    if (worker.joinable()) {
        // Stop may be called from the timer's own posted action (main thread), never
        // from the worker itself.
        worker.join();
    }
}

}  // namespace Game

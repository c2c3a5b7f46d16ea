// A one-shot system timer for the promotion entry: it waits on its own worker thread
// and, when the time is up, only posts its action to the main-thread dispatcher (Loom);
// the action itself runs on the main thread in the next frame. Stop() (and the
// destructor) cancels it: the worker wakes and ends at once, and an action already
// posted but not yet run is skipped, so nothing fires for an owner that has gone.
//
//     timer = std::make_unique<SystemTimer>(Loom::MainThreadQueue(), 500ms, [this] {...});
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "game/promotion/Loom.h"

namespace Game {

class SystemTimer {
public:
    SystemTimer(std::shared_ptr<Loom::Queue> queue, std::chrono::milliseconds delay, std::function<void()> action);
    ~SystemTimer();
    SystemTimer(const SystemTimer&) = delete;
    SystemTimer& operator=(const SystemTimer&) = delete;

    // Any time, from the main thread: no action runs after this returns. Idempotent.
    void Stop();
    // Whether the worker has posted the action.
    bool Posted() const { return shared->posted.load(); }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopped = false;
        std::atomic<bool> posted{false};
        // Read on the main thread by the posted action.
        std::atomic<bool> cancelled{false};
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::thread worker;
};

}  // namespace Game

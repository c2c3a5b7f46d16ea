// The main-thread dispatcher. Code on a worker thread (the promotion entry's system
// timers) never touches the scene: it posts an action here, and the Loom component runs
// it on the main thread in the next frame. Worker threads only append to the queue under
// its lock; the main thread takes the whole queue under the lock once per frame and runs
// the actions outside it, in posting order, so an action may post again (it runs in the
// following frame) and a worker is never held up by an action.
//
//     Loom::Init();                                        // main thread, once
//     auto queue = Loom::MainThreadQueue();                // main thread: for the worker
//     std::thread([queue] { queue->Post([] { ShowButtons(); }); }).detach();
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "game/core/SingletonDonDestroy.h"

namespace Game {

class Loom : public SingletonDonDestroy<Loom> {
public:
    using Action = std::function<void()>;

    // The queue of one game context (GameContext::loomQueue). Shared, so a worker that
    // holds it may outlive the context: its actions are then simply never run.
    class Queue {
    public:
        // Any thread. An empty action is ignored.
        void Post(Action action);
        // Main thread: everything posted so far, oldest first; the queue is left empty.
        std::vector<Action> TakeAll();
        bool Empty() const;

    private:
        friend class Loom;
        mutable std::mutex mutex;
        std::vector<Action> actions;
    };

    // Creates the "Loom" object (kept over scene changes) when there is none.
    static void Init();
    // Posts to the current context's queue. Main thread, or a worker thread started
    // while this context is current and finished before it goes; a worker that may
    // outlive the context posts through MainThreadQueue() instead.
    static void ExecuteOnMainThread(Action action);
    // Main thread: the current context's queue, for a worker to keep.
    static std::shared_ptr<Queue> MainThreadQueue();

    // Runs what was posted before this frame.
    void Update() override;
    // Takes its object with it; Init() makes a new one.
    void OnDestroy() override;
};

}  // namespace Game

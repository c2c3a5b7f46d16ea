// Steps every running routine of a scene: after Update for frame waits, right after each
// physics step for fixed-step waits.
#pragma once

#include <memory>
#include <vector>

#include "engine/Coroutine.h"

namespace Engine {

class CoroutineScheduler {
public:
    ~CoroutineScheduler();

    // Runs the routine at once up to its first wait (like any started routine).
    CoroutineHandle Start(Component* owner, Coroutine routine);
    void Stop(const CoroutineHandle& handle);
    void StopAll(Component* owner);
    void StopEverything();

    // Frame phase: resumes routines waiting for the next frame, seconds or a condition.
    void StepFrame();
    // Fixed phase: resumes routines waiting for the physics step just taken.
    void StepFixed();

    std::size_t RunningCount() const;

private:
    void Resume(RoutineState& state);
    void Kill(RoutineState& state);
    void WakeWaitersOf(const RoutineState& finished);
    void Compact();
    bool IsReady(const RoutineWait& wait, bool fixedPhase) const;

    std::vector<std::shared_ptr<RoutineState>> routines;
    int passDepth = 0;
};

}  // namespace Engine

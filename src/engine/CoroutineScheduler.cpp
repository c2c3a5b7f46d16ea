/*
 * Runs coroutines on behalf of components. Start resumes a routine up to its first wait, which is
 * stored in the routine's promise; StepFrame and StepFixed later test the stored waits and resume
 * the routines that are ready. The list, the handles and any waiting routines share a
 * RoutineState, which outlives the coroutine frame: Kill destroys the frame and sets done, and
 * Compact drops the entry later. A static stack of the routines being resumed tells an awaited
 * child which owner and scheduler to use. Nothing here takes a lock, so all calls belong on one
 * thread.
 */
#include "engine/CoroutineScheduler.h"

#include <algorithm>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Engine {
namespace {
// WaitForFixedUpdate stores this number and is ready once it has grown. A wait set at 7 resumes in
// the pass that raises it to 8; if the routine waits again there, it stores 8 and resumes at 9.
long long fixedStepCounter = 0;

// The routine being resumed right now (innermost first), so that `co_await Child()`
// knows which component and scheduler the child belongs to.
struct RunningRoutine {
    Coroutine::Handle handle;
    Component* owner;
    CoroutineScheduler* scheduler;
};
std::vector<RunningRoutine>& RunningStack() {
    static std::vector<RunningRoutine> stack;
    return stack;
}
}  // namespace

namespace Detail {
long long CurrentFrameStep() { return Time::frameCount; }
long long CurrentFixedStep() { return fixedStepCounter; }
double CurrentGameTime() { return Time::time; }
double CurrentRealtime() { return Time::realtimeSinceStartup; }
}  // namespace Detail

CoroutineScheduler::~CoroutineScheduler() { StopEverything(); }

CoroutineHandle CoroutineScheduler::Start(Component* owner, Coroutine routine) {
    // An empty Coroutine has no frame to run, so the caller gets an empty handle.
    if (!routine) return {};
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->owner = owner;
    // Kill takes this back, so the count equals the owner's unfinished routines and StopAll can
    // return early at zero.
    if (owner) ++owner->routineCount;
    // Listed before it first runs, so that code called from its body can already find and stop it.
    routines.push_back(state);
    Resume(*state);
    return CoroutineHandle(state);
}

// Returning false resumes the parent at once; returning true leaves it suspended until the child
// is done.
bool Coroutine::await_suspend(Handle parent) {
    // The child runs on whatever component the parent runs on.
    Component* owner = nullptr;
    CoroutineScheduler* scheduler = nullptr;
    for (auto it = RunningStack().rbegin(); it != RunningStack().rend(); ++it) {
        if (it->handle == parent) {
            owner = it->owner;
            scheduler = it->scheduler;
            break;
        }
    }
    if (!scheduler) {  // not started through a scheduler: run nothing, do not hang
        handle.destroy();
        handle = {};
        return false;
    }
    // The frame's ownership moves to the scheduler, so this Coroutine is empty afterwards and its
    // destructor has nothing to destroy.
    CoroutineHandle child = scheduler->Start(owner, std::move(*this));
    if (!child.IsRunning()) return false;  // finished at once: carry on without waiting
    RoutineWait w;
    w.kind = RoutineWait::Kind::Routine;
    w.other = child.State();
    parent.promise().wait = std::move(w);
    return true;
}

void CoroutineHandle::await_suspend(Coroutine::Handle waiting) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Routine;
    w.other = state;
    waiting.promise().wait = std::move(w);
}

void CoroutineScheduler::Resume(RoutineState& state) {
    if (state.done || state.running) return;
    // While the depth is above zero Compact does not run, so the index loops of passes further up
    // the call stack keep their positions.
    ++passDepth;
    state.running = true;
    RunningStack().push_back({state.handle, state.owner, this});
    state.handle.resume();
    RunningStack().pop_back();
    // Must be cleared before Kill below, which would otherwise only set stopRequested and leave
    // the frame alive.
    state.running = false;
    if (state.handle.done()) {
        // The exception is copied out of the promise and logged here, so an error ends this
        // routine without reaching the code that stepped it.
        if (auto error = state.handle.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(std::string("A routine stopped with an error: ") + e.what());
            } catch (...) {
                Log::Error("A routine stopped with an unknown error");
            }
        }
        Kill(state);
        WakeWaitersOf(state);
    } else if (state.stopRequested) {
        Kill(state);
        WakeWaitersOf(state);
    }
    --passDepth;
    if (passDepth == 0) Compact();
}

void CoroutineScheduler::Kill(RoutineState& state) {
    if (state.done) return;
    if (state.running) {  // cannot destroy a frame that is executing: finish at its next wait
        state.stopRequested = true;
        return;
    }
    // Set before the frame is destroyed: destructors of the routine's locals may call back in, and
    // a second Kill then returns at once.
    state.done = true;
    if (state.handle) {
        auto handle = std::exchange(state.handle, {});
        handle.destroy();
    }
    if (state.owner) --state.owner->routineCount;
}

void CoroutineScheduler::WakeWaitersOf(const RoutineState& finished) {
    for (std::size_t i = 0; i < routines.size(); ++i) {
        // Resuming can start new routines and make the vector reallocate, so a reference to the
        // element would not do.
        auto routine = routines[i];  // keep alive across the resume
        if (routine->done || routine->running) continue;
        const RoutineWait& wait = routine->handle.promise().wait;
        if (wait.kind == RoutineWait::Kind::Routine && wait.other.get() == &finished) Resume(*routine);
    }
}

void CoroutineScheduler::Stop(const CoroutineHandle& handle) {
    if (!handle.State()) return;
    Kill(*handle.State());
    WakeWaitersOf(*handle.State());
}

void CoroutineScheduler::StopAll(Component* owner) {
    if (!owner || owner->routineCount == 0) return;
    for (std::size_t i = 0; i < routines.size(); ++i) {
        // Waiters are not woken here; a routine of another component that awaits a killed one
        // finds it done in the next StepFrame.
        if (routines[i]->owner == owner) Kill(*routines[i]);
    }
    if (passDepth == 0) Compact();
}

void CoroutineScheduler::StopEverything() {
    for (std::size_t i = 0; i < routines.size(); ++i) Kill(*routines[i]);
    if (passDepth == 0) Compact();
}

bool CoroutineScheduler::IsReady(const RoutineWait& wait, bool fixedPhase) const {
    using Kind = RoutineWait::Kind;
    // The fixed phase looks at physics waits only, so conditions are not evaluated there.
    if (fixedPhase) return wait.kind == Kind::FixedStep && fixedStepCounter > wait.afterStep;
    // Holds frame waits back by at least one frame: WaitForSeconds(0) set in frame 20 is ready in
    // frame 21 at the earliest.
    const bool nextFrame = Time::frameCount > wait.afterStep;
    switch (wait.kind) {
        case Kind::NextFrame: return nextFrame;
        case Kind::Seconds: return nextFrame && Time::time >= wait.until;
        case Kind::RealtimeSeconds: return nextFrame && Time::realtimeSinceStartup >= wait.until;
        case Kind::Predicate: return nextFrame && (!wait.predicate || wait.predicate());
        // Needs no frame check, since it depends only on the other routine having finished.
        case Kind::Routine: return !wait.other || wait.other->done;
        case Kind::FixedStep: return false;
    }
    return false;
}

void CoroutineScheduler::StepFrame() {
    ++passDepth;
    const std::size_t count = routines.size();  // routines started during the pass wait for the next
    for (std::size_t i = 0; i < count && i < routines.size(); ++i) {
        auto routine = routines[i];
        if (routine->done || routine->running) continue;
        if (IsReady(routine->handle.promise().wait, false)) Resume(*routine);
    }
    --passDepth;
    if (passDepth == 0) Compact();
}

void CoroutineScheduler::StepFixed() {
    // Raised before the loop, so routines already waiting for this step pass the comparison in
    // IsReady.
    ++fixedStepCounter;
    ++passDepth;
    const std::size_t count = routines.size();
    for (std::size_t i = 0; i < count && i < routines.size(); ++i) {
        auto routine = routines[i];
        if (routine->done || routine->running) continue;
        if (IsReady(routine->handle.promise().wait, true)) Resume(*routine);
    }
    --passDepth;
    if (passDepth == 0) Compact();
}

void CoroutineScheduler::Compact() {
    std::erase_if(routines, [](const auto& r) { return r->done; });
}

std::size_t CoroutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(routines.begin(), routines.end(), [](const auto& r) { return !r->done; }));
}

}  // namespace Engine

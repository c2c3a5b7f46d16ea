// Timed routines: C++20 coroutines that belong to a component and are stepped by the
// scene between frames. A routine is written as a member returning Coroutine:
//
//     Coroutine Blink() {
//         co_await WaitForSeconds(0.5f);
//         co_await NextFrame();
//         co_await WaitUntil([this] { return ready; });
//         co_await OtherRoutine();          // runs it on the same component, waits for it
//     }
//     StartCoroutine(Blink());
//
// With g++ 12, give a condition that captures owning values (shared_ptr, strings) a name
// before awaiting it — `auto done = WaitUntil([r = request] {...}); co_await done;` —
// because a capturing lambda written inside the co_await expression is destroyed twice.
//
// A routine never outlives its component: it is destroyed (never resumed again, its
// locals released) when the component is destroyed or its object is deactivated.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Engine {

class Component;
struct RoutineState;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, RealtimeSeconds, FixedStep, Predicate, Routine };
    Kind kind = Kind::NextFrame;
    double until = 0;                      // Seconds / RealtimeSeconds
    long long afterStep = 0;               // frame or fixed-step number it was set in
    std::function<bool()> predicate;       // Predicate: resume when it returns true
    std::shared_ptr<RoutineState> other;   // Routine: resume when it is finished
};

class Coroutine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle(h) {}
    Coroutine(Coroutine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() {
        if (handle) handle.destroy();
    }

    Handle Release() { return std::exchange(handle, {}); }
    explicit operator bool() const { return static_cast<bool>(handle); }

    // `co_await Child()` inside a routine: starts the child on the same component and
    // resumes the parent when the child has finished.
    bool await_ready() const noexcept { return !handle; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle handle;
};

// Shared by the scheduler and every CoroutineHandle to one running routine.
struct RoutineState {
    Coroutine::Handle handle;
    Component* owner = nullptr;
    bool done = false;
    bool running = false;        // inside resume() right now
    bool stopRequested = false;  // stopped while running: destroyed when it next suspends
};

// What StartCoroutine returns: lets the caller stop the routine or wait for it.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::shared_ptr<RoutineState> s) : state(std::move(s)) {}
    bool IsRunning() const { return state && !state->done; }
    const std::shared_ptr<RoutineState>& State() const { return state; }
    explicit operator bool() const { return static_cast<bool>(state); }
    bool operator==(const CoroutineHandle& o) const { return state == o.state; }

    // `co_await handle` waits until that routine has finished.
    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(Coroutine::Handle waiting) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state;
};

namespace Detail {
long long CurrentFrameStep();
long long CurrentFixedStep();
double CurrentGameTime();
double CurrentRealtime();
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace Detail

// Resume in the next frame, after Update.
inline Detail::WaitAwaiter NextFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    w.afterStep = Detail::CurrentFrameStep();
    return {std::move(w)};
}
// Resume once this many seconds of (scaled) game time have passed; at least one frame.
inline Detail::WaitAwaiter WaitForSeconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    w.until = Detail::CurrentGameTime() + seconds;
    w.afterStep = Detail::CurrentFrameStep();
    return {std::move(w)};
}
// The same, in real time (ignores the time scale).
inline Detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealtimeSeconds;
    w.until = Detail::CurrentRealtime() + seconds;
    w.afterStep = Detail::CurrentFrameStep();
    return {std::move(w)};
}
// Resume right after the next physics step.
inline Detail::WaitAwaiter WaitForFixedUpdate() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::FixedStep;
    w.afterStep = Detail::CurrentFixedStep();
    return {std::move(w)};
}
// Resume in the first frame (from the next one on) in which the condition holds.
inline Detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Predicate;
    w.predicate = std::move(condition);
    w.afterStep = Detail::CurrentFrameStep();
    return {std::move(w)};
}
inline Detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}

}  // namespace Engine

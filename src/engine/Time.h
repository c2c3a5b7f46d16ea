// The game clock. The frame loop fills these fields each frame from a clock that can be
// swapped: the system clock when playing, a manual one in tests and headless runs.
#pragma once

namespace Engine {

class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since some fixed moment, monotonic.
    virtual double Now() = 0;
};

class SystemClock final : public IClock {
public:
    double Now() override;
};

// Moves only when told to: deterministic frames for tests and the headless runner.
class ManualClock final : public IClock {
public:
    double Now() override { return now; }
    void Advance(double seconds) { now += seconds; }

private:
    double now = 0;
};

struct Time {
    static inline float time = 0;                 // game time at the start of this frame (scaled)
    static inline float deltaTime = 0;            // this frame's step (fixedDeltaTime inside FixedUpdate)
    static inline float unscaledDeltaTime = 0;
    static inline float smoothDeltaTime = 0;      // low-pass filtered deltaTime
    static inline float fixedDeltaTime = 0.02f;   // physics step
    static inline float fixedTime = 0;            // time of the current fixed step
    static inline float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the fixed steps catch up on
    static inline float timeScale = 1;
    static inline float realtimeSinceStartup = 0;
    static inline int frameCount = 0;
    static inline bool inFixedTimeStep = false;

    static void Reset();
};

}  // namespace Engine

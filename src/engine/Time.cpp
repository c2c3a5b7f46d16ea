/*
 * Measures seconds on the steady clock from the first call of Now, so every SystemClock shares one
 * start, and puts the Time fields back to their initial values.
 */
#include "engine/Time.h"

#include <chrono>

namespace Engine {

double SystemClock::Now() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

void Time::Reset() {
    time = deltaTime = unscaledDeltaTime = smoothDeltaTime = fixedTime = realtimeSinceStartup = 0;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 1.0f / 3.0f;
    timeScale = 1;
    frameCount = 0;
    inFixedTimeStep = false;
}

}  // namespace Engine

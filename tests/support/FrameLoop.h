// The frame loop in a test: the scene stepped and the web requests polled, as the game's
// runner does each frame, until a condition holds or real time runs out.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/Scene.h"
#include "engine/net/WebRequestManager.h"

namespace TestSupport {

// True once `done` holds; false after `seconds` of real time (a loopback server answers
// on its own thread, so a frame waits a millisecond for it).
inline bool RunFramesUntil(Engine::Scene& scene, const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        scene.Step(1.0f / 60.0f);
        Engine::WebRequestManager::Instance().Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace TestSupport

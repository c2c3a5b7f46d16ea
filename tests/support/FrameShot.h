// One rendered frame of a test scene: drawn headless, kept for pixel checks and saved as
// a PNG for people to look at.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Math.h"

namespace Engine {
class Scene;
}

namespace TestSupport {

// A phone screen size a test runs at.
struct ScreenSize {
    int width, height;
};

// "(x, y, w x h)" in whole units, for failure messages.
inline std::string Describe(const Engine::Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ", " +
           std::to_string(static_cast<int>(r.width)) + " x " + std::to_string(static_cast<int>(r.height)) + ")";
}

class FrameShot {
public:
    FrameShot() = default;
    FrameShot(const FrameShot&) = delete;
    FrameShot& operator=(const FrameShot&) = delete;
    ~FrameShot();

    // Renders the scene on the open display, keeps the frame and writes it to `file`
    // (folders made); a failure is reported to the running test.
    void Render(Engine::Scene& scene, const std::filesystem::path& file);
    // Share of the pixels inside a screen box (pixels, y up) that pass the test.
    double Share(const Engine::Rect& box, bool (*test)(const std::uint8_t*)) const;
    SDL_Surface* Frame() const { return frame; }

private:
    SDL_Surface* frame = nullptr;
};

}  // namespace TestSupport

// One rendered frame of a test scene: drawn headless, kept for pixel checks and saved as
// a PNG for people to look at.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>

#include "engine/Math.h"

namespace Engine {
class Scene;
}

namespace TestSupport {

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

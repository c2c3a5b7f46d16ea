/*
 * Draws a scene, reads the frame back into an SDL surface that the object owns and frees, and
 * measures how much of a screen box passes a pixel test. Share works on what the last Render kept
 * and answers 0 while there is no frame.
 */
#include "support/FrameShot.h"

#include <gtest/gtest.h>

#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"

namespace TestSupport {

FrameShot::~FrameShot() {
    if (frame) SDL_FreeSurface(frame);
}

void FrameShot::Render(Engine::Scene& scene, const std::filesystem::path& file) {
    if (frame) SDL_FreeSurface(frame);
    Engine::RenderPipeline::RenderFrame(scene);
    frame = Engine::Display::ReadFrame();
    if (!frame) {
        ADD_FAILURE() << "no frame could be read back for " << file;
        return;
    }
    std::filesystem::create_directories(file.parent_path());
    if (!Engine::Display::SaveScreenshot(file)) ADD_FAILURE() << "screenshot not written: " << file;
}

double FrameShot::Share(const Engine::Rect& box, bool (*test)(const std::uint8_t*)) const {
    if (!frame) return 0;
    int count = 0, total = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
            if (x < 0 || y < 0 || x >= frame->w || y >= frame->h) continue;
            ++total;
            // Surface rows run from the top while y counts from the bottom: in a 1280-row frame, y
            // 0 reads row 1279. Pixels take four bytes each.
            const auto* p = static_cast<const std::uint8_t*>(frame->pixels) + (frame->h - 1 - y) * frame->pitch + x * 4;
            if (test(p)) ++count;
        }
    }
    return total ? static_cast<double>(count) / total : 0;
}

}  // namespace TestSupport

// Shared by the video tests: a headless 360 x 640 screen whose canvas is filled by one
// image ("picVideo") that a VideoPlayer plays into, the sample clips of the resource
// root, and reading the drawn frame back.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../ui/UiTestSupport.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/video/VideoPlayer.h"
#include "support/TempDir.h"

namespace VideoTest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
inline std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The backgrounds the sample clips are made on (assets/cmake/video.cmake); the colour
// conversion to and from the video's YUV moves them by a few steps.
constexpr Rgb Sky{0x64, 0xB4, 0xF0};   // Video/sample1: a daisy drifting left to right
constexpr Rgb Sand{0xF5, 0xC2, 0x6B};  // Video/sample2: a cup sliding right to left

inline std::filesystem::path Clip(const std::string& name) {
    return std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "Video" / (name + ".mp4");
}

class VideoFixture : public UiTest::CanvasFixture {
protected:
    static constexpr int Width = 360;
    static constexpr int Height = 640;

    VideoFixture() : UiTest::CanvasFixture(Width, Height) {
        displayOpen = Engine::Display::Init(true, Width, Height);
        Engine::RectTransform* rect = MakeRect("picVideo", CanvasRect(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        image = rect->gameObject()->AddComponent<Engine::Image>();
        playerObject = Engine::GameObject::Create("VideoFrame");
        player = playerObject->AddComponent<Engine::VideoPlayer>();
        player->targetImage = image;
        player->errorReceived.Add([this](Engine::VideoPlayer&, const std::string& why) { errors.push_back(why); });
        player->prepareCompleted.Add([this](Engine::VideoPlayer&) { ++prepared; });
        player->loopPointReached.Add([this](Engine::VideoPlayer&) { ++loops; });
    }
    ~VideoFixture() override {
        if (frame) SDL_FreeSurface(frame);
        Engine::Display::Shutdown();
    }
    void SetUp() override { ASSERT_TRUE(displayOpen) << "headless display did not open"; }

    // Draws the scene and keeps the frame for At().
    void Render() {
        if (frame) SDL_FreeSurface(frame);
        Engine::RenderPipeline::RenderFrame(scene);
        frame = Engine::Display::ReadFrame();
        ASSERT_NE(frame, nullptr);
    }
    // A pixel of the kept frame, rows from the top.
    Rgb At(int x, int row) const {
        if (!frame) return {-1, -1, -1};
        const auto* p = static_cast<const std::uint8_t*>(frame->pixels) + row * frame->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // One row of the kept frame across the middle of the screen.
    std::vector<Rgb> MiddleRow() const {
        std::vector<Rgb> row;
        for (int x = 0; x < Width; ++x) row.push_back(At(x, Height / 2));
        return row;
    }
    // Sum of the colour differences between two rows.
    static long Difference(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
        long sum = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += Distance(a[i], b[i]);
        return sum;
    }

    // Prepares `url` and steps the one frame in which a headless player gets ready.
    void PrepareClip(const std::string& url) {
        player->url = url;
        ASSERT_TRUE(player->Prepare());
        StepFrames(1);
        ASSERT_TRUE(player->isPrepared()) << (errors.empty() ? std::string("not prepared") : errors.front());
    }

    bool displayOpen = false;
    SDL_Surface* frame = nullptr;
    Engine::Image* image = nullptr;
    Engine::GameObject* playerObject = nullptr;
    Engine::VideoPlayer* player = nullptr;
    std::vector<std::string> errors;
    int prepared = 0;
    int loops = 0;
    TempDir temp{"inkbloom-video-test"};
};

}  // namespace VideoTest

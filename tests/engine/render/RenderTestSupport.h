// Shared by the rendering tests: a headless display with a scene and a camera, solid
// colour textures, and reading pixels back from a saved screenshot.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace RenderTest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Channels within `tolerance` of each other (blending and filtering round a little).
inline bool Near(const Rgba& a, const Rgba& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// A decoded PNG, addressed in screen pixels (origin bottom-left, y up).
class Image {
public:
    explicit Image(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Image() {
        if (surface) SDL_FreeSurface(surface);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool Loaded() const { return surface != nullptr; }
    int Width() const { return surface ? surface->w : 0; }
    int Height() const { return surface ? surface->h : 0; }
    Rgba AtScreen(float x, float y) const {
        return AtRow(static_cast<int>(x), Height() - 1 - static_cast<int>(y));
    }
    Rgba AtRow(int column, int row) const {
        if (!surface || column < 0 || row < 0 || column >= surface->w || row >= surface->h) return {-1, -1, -1, -1};
        const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + row * surface->pitch + column * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    SDL_Surface* surface = nullptr;
};

inline std::shared_ptr<Engine::Texture> SolidTexture(int width, int height, Rgba c) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(c.r);
        pixels[i + 1] = static_cast<std::uint8_t>(c.g);
        pixels[i + 2] = static_cast<std::uint8_t>(c.b);
        pixels[i + 3] = static_cast<std::uint8_t>(c.a);
    }
    return Engine::Texture::FromPixels(width, height, pixels.data());
}

// Writes a picture as <root>/<path>.png, the way the build writes the game's pictures.
inline bool SavePng(const std::filesystem::path& root, const std::string& path, const Engine::Texture& texture) {
    const auto file = root / (path + ".png");
    std::filesystem::create_directories(file.parent_path());
    return IMG_SavePNG(const_cast<SDL_Surface*>(texture.Pixels()), file.string().c_str()) == 0;
}

constexpr Rgba Red{255, 0, 0, 255};
constexpr Rgba Green{0, 255, 0, 255};
constexpr Rgba Blue{0, 0, 255, 255};
constexpr Rgba White{255, 255, 255, 255};
constexpr Rgba Magenta{255, 0, 255, 255};

// A headless 360x640 display (64 pixels per world unit with the camera below), a scene
// and a main camera at the origin with orthographic size 5 on a blue background.
class HeadlessFixture : public TestSupport::SceneFixture {
protected:
    static constexpr int ScreenWidth = 360;
    static constexpr int ScreenHeight = 640;

    HeadlessFixture() {
        displayOpen = Engine::Display::Init(true, ScreenWidth, ScreenHeight);
        cameraObject = Engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<Engine::Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = {0, 0, 1, 1};
    }
    ~HeadlessFixture() override { Engine::Display::Shutdown(); }

    void SetUp() override { ASSERT_TRUE(displayOpen) << "headless display did not open"; }

    Engine::SpriteRenderer* AddSprite(const std::string& name, Engine::Vector3 position, Rgba color, int pixels = 100) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
        renderer->sprite = Engine::Sprite::Create(SolidTexture(pixels, pixels, color));
        return renderer;
    }

    // Draws one frame of the scene, saves it and reads it back.
    std::unique_ptr<Image> Capture() {
        Engine::RenderPipeline::RenderFrame(scene);
        Engine::Display::Present();
        const auto file = temp.path() / "frame.png";
        if (!Engine::Display::SaveScreenshot(file)) return nullptr;
        return std::make_unique<Image>(file);
    }

    // Screen pixel (y up) of a world point for the main camera.
    Engine::Vector3 ScreenOf(Engine::Vector3 world) const { return camera->WorldToScreenPoint(world); }

    Rgba PixelAtWorld(const Image& image, Engine::Vector3 world) const {
        const auto s = ScreenOf(world);
        return image.AtScreen(s.x, s.y);
    }

    TempDir temp{"inkbloom-render-test"};
    bool displayOpen = false;
    Engine::GameObject* cameraObject = nullptr;
    Engine::Camera* camera = nullptr;
};

}  // namespace RenderTest

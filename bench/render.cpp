// Cost of drawing one frame of the world on the headless software renderer at 720x1280
// (the renderer the headless runner and the tests use): 500 sprites of 64x64 pixels
// spread over the view, with and without a turn, on four textures or one; and one drawn
// line of 300 points. Each iteration is RenderPipeline::RenderFrame (sorting, culling,
// clearing, drawing); Present is not included (it does nothing headless).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

#include "AllocationCounter.h"

using BenchSupport::allocations;

namespace {

using namespace Engine;

std::shared_ptr<Texture> Disc(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // A soft disc with transparent corners, like the particle and flower pictures.
    constexpr int size = 64;
    std::vector<std::uint8_t> pixels(size * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The centre at 31.5 lies between pixels 31 and 32, which keeps the disc symmetric in
            // an even-sized picture.
            const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            const float d = std::sqrt(dx * dx + dy * dy) / 32.0f;
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            // Alpha falls with the square of the distance: 254 at pixel (31, 31), 7 at the edge
            // pixel (0, 31), and 0 at the corner, where d is about 1.39. The test for d >= 1 also
            // keeps a negative value from being converted to an unsigned byte.
            p[3] = static_cast<std::uint8_t>(d >= 1 ? 0 : 255 * (1 - d * d));
        }
    }
    return Texture::FromPixels(size, size, pixels.data());
}

class World {
public:
    explicit World(int textures, bool turned, int sprites) {
        // GameObject::Create is given no scene, so the active one is set before any object is
        // made.
        Scene::SetActive(&scene);
        opened = Display::Init(true, 720, 1280);
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform()->SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<Camera>();
        camera->orthographicSize = 6.4f;  // 100 pixels per unit: sprites are 64 px
        std::vector<std::shared_ptr<Sprite>> pictures;
        for (int i = 0; i < textures; ++i) {
            // The factor 60 keeps both colour bytes in range for up to five textures; the sixth
            // would give 300 and wrap.
            pictures.push_back(Sprite::Create(Disc(static_cast<std::uint8_t>(60 * i), 128, static_cast<std::uint8_t>(255 - 60 * i))));
        }
        std::mt19937 random(300);
        // The view is 7.2 x 12.8 units, so every centre falls inside it and each sprite is at
        // least partly visible.
        std::uniform_real_distribution<float> x(-3.3f, 3.3f), y(-6.1f, 6.1f), angle(0, 360);
        for (int i = 0; i < sprites; ++i) {
            GameObject* go = GameObject::Create("sprite");
            go->transform()->SetPosition({x(random), y(random), 0});
            if (turned) go->transform()->SetRotation2D(angle(random));
            auto* renderer = go->AddComponent<SpriteRenderer>();
            // Textures and sorting orders cycle at different lengths, so with four textures each
            // order mixes all of them: order 0 takes sprites 0, 3, 6 and 9, which use textures 0,
            // 3, 2 and 1. At least one texture is needed when there are sprites.
            renderer->sprite = pictures[static_cast<std::size_t>(i) % pictures.size()];
            renderer->sortingOrder = i % 3;
        }
    }
    // The body runs before the members are destroyed, so the display closes and the active scene
    // is cleared while the scene still exists.
    ~World() {
        Display::Shutdown();
        Scene::SetActive(nullptr);
    }
    Scene scene;
    Camera* camera = nullptr;
    bool opened = false;
};

// The drawn argument only scales the items-per-second figure. The drawn counter comes from the
// renderer's own statistics for the last frame, so the two can be checked against each other.
void RunFrames(benchmark::State& state, World& world, int drawn) {
    if (!world.opened) {
        state.SkipWithError("headless display did not open");
        return;
    }
    RenderPipeline::RenderFrame(world.scene);  // warm: textures uploaded, vectors grown
    // Read after the warm-up frame, so first-use allocations are left out and allocs_per_frame
    // shows the steady state.
    const long long before = allocations.load();
    for (auto _ : state) {
        RenderPipeline::RenderFrame(world.scene);
        benchmark::ClobberMemory();
    }
    const long long made = allocations.load() - before;
    state.SetItemsProcessed(state.iterations() * drawn);
    state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    state.counters["drawn"] = RenderPipeline::LastFrameStats().renderersDrawn;
    state.counters["batches"] = RenderPipeline::LastFrameStats().batches;
}

void BM_Frame500Sprites(benchmark::State& state) {
    World world(4, false, 500);
    RunFrames(state, world, 500);
}
BENCHMARK(BM_Frame500Sprites)->Unit(benchmark::kMillisecond);

// Differs from BM_Frame500Sprites only in the texture count, so comparing their times and batches
// shows what switching textures costs.
void BM_Frame500SpritesOneTexture(benchmark::State& state) {
    World world(1, false, 500);
    RunFrames(state, world, 500);
}
BENCHMARK(BM_Frame500SpritesOneTexture)->Unit(benchmark::kMillisecond);

void BM_Frame500SpritesTurned(benchmark::State& state) {
    World world(4, true, 500);
    RunFrames(state, world, 500);
}
BENCHMARK(BM_Frame500SpritesTurned)->Unit(benchmark::kMillisecond);

// The fixed cost of a frame with a camera and nothing to draw, to subtract from the other results.
void BM_FrameEmpty(benchmark::State& state) {
    World world(1, false, 0);
    RunFrames(state, world, 0);
}
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond);

void BM_FrameLine300Points(benchmark::State& state) {
    World world(1, false, 0);
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->SetWidth(0.04f);
    std::vector<Vector3> points;
    for (int i = 0; i < 300; ++i) {
        // Dividing by 299 puts the last of the 300 points exactly at t = 1. The line runs from
        // (-3, 0) to about (3, -1.07) in nearly two waves of height 2, wholly inside the view.
        const float t = static_cast<float>(i) / 299.0f;
        points.push_back({-3 + 6 * t, 2 * std::sin(t * 12), 0});
    }
    line->SetPositions(points);
    RunFrames(state, world, 1);
}
BENCHMARK(BM_FrameLine300Points)->Unit(benchmark::kMillisecond);

}  // namespace

// The liquid's screen-space pass for one frame: 300 particle pictures splatted into the
// 768 x 1024 coverage image, the four-tap downsample, three blur passes, the threshold
// with two outline bands, and the upload into the streaming texture.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/render/Display.h"
#include "engine/render/StreamingTexture.h"
#include "game/liquid/LiquidPass.h"

namespace {

std::vector<Engine::Vector2> PoolOfParticles(int count) {
    // Particles heaped in a cup in the lower middle of the view, as during a pour.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(250, 520), y(150, 420);
    std::vector<Engine::Vector2> points;
    for (int i = 0; i < count; ++i) points.push_back({x(random), y(random)});
    return points;
}

void BM_LiquidPassFrame(benchmark::State& state) {
    Engine::Display::Init(true, 720, 1280);
    auto texture = Engine::StreamingTexture::Create(Game::LiquidPass::Width, Game::LiquidPass::Height);
    Game::LiquidPass pass;
    Game::LiquidLook look;
    std::vector<std::uint8_t> rgba(Game::LiquidPass::Width * Game::LiquidPass::Height * 4);
    const auto particles = PoolOfParticles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pass.Clear();
        for (const auto& p : particles) pass.Splat(p, 10.0f);
        pass.Filter(look.iterations, look.blurSpread);
        pass.Shade(look, Engine::Color(0.43f, 0.78f, 0.96f, 1), rgba.data(), Game::LiquidPass::Width * 4);
        texture->Update(rgba.data(), Game::LiquidPass::Width * 4);
        benchmark::DoNotOptimize(rgba.data());
    }
    Engine::Display::Shutdown();
}
BENCHMARK(BM_LiquidPassFrame)->Arg(300)->Arg(100)->Unit(benchmark::kMicrosecond);

// The parts alone, to see where the time goes.
void BM_LiquidSplat300(benchmark::State& state) {
    Game::LiquidPass pass;
    const auto particles = PoolOfParticles(300);
    for (auto _ : state) {
        pass.Clear();
        for (const auto& p : particles) pass.Splat(p, 10.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LiquidSplat300)->Unit(benchmark::kMicrosecond);

void BM_LiquidFilter(benchmark::State& state) {
    Game::LiquidPass pass;
    for (const auto& p : PoolOfParticles(300)) pass.Splat(p, 10.0f);
    for (auto _ : state) {
        pass.Filter(3, 0.6f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LiquidFilter)->Unit(benchmark::kMicrosecond);

}  // namespace

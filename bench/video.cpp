// One frame of a promotion video: decoding the next picture of the 320 x 180 sample clip
// and converting it to RGBA (what the player's worker thread does per frame), and the
// upload of a converted frame into the streaming texture (what the main thread does).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/render/Display.h"
#include "engine/render/StreamingTexture.h"
#include "engine/video/VideoDecoder.h"

namespace {

const std::string kClip = (std::filesystem::path(INKBLOOM_BENCH_RESOURCE_ROOT) / "Video" / "sample1.mp4").string();

void BM_VideoDecodeAndConvertFrame(benchmark::State& state) {
    Engine::VideoDecoder decoder;
    if (!decoder.Open(kClip)) {
        state.SkipWithError(decoder.Error().c_str());
        return;
    }
    const auto& info = decoder.Info();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(info.width) * info.height * 4);
    double seconds = 0;
    for (auto _ : state) {
        auto result = decoder.Next(rgba.data(), seconds);
        if (result == Engine::VideoDecoder::Result::End) {
            // Going round again is part of a looping video; kept out of the figure.
            state.PauseTiming();
            decoder.Rewind();
            result = decoder.Next(rgba.data(), seconds);
            state.ResumeTiming();
        }
        if (result != Engine::VideoDecoder::Result::Frame) {
            state.SkipWithError(decoder.Error().c_str());
            break;
        }
        benchmark::DoNotOptimize(rgba.data());
    }
}
BENCHMARK(BM_VideoDecodeAndConvertFrame)->Unit(benchmark::kMicrosecond);

void BM_VideoUploadFrame(benchmark::State& state) {
    Engine::Display::Init(true, 720, 1280);
    auto texture = Engine::StreamingTexture::Create(320, 180, "bench video");
    std::vector<std::uint8_t> rgba(320 * 180 * 4, 128);
    for (auto _ : state) {
        texture->Update(rgba.data());
        benchmark::ClobberMemory();
    }
    Engine::Display::Shutdown();
}
BENCHMARK(BM_VideoUploadFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

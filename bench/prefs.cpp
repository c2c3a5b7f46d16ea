// Cost of one committed preference write (WAL, synchronous=FULL: one log sync per set)
// and of one read, on a store in a fresh temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "engine/PreferenceStore.h"

namespace {

class ScratchStore {
public:
    ScratchStore() {
        std::random_device device;
        dir = std::filesystem::temp_directory_path() /
              ("inkbloom-bench-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(dir);
        opened = store.Open(dir / "prefs.sqlite");
    }
    ~ScratchStore() {
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    Engine::PreferenceStore store;
    bool opened = false;
};

void BM_SetIntCommitted(benchmark::State& state) {
    ScratchStore scratch;
    if (!scratch.opened) {
        state.SkipWithError("cannot open the store");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        if (!scratch.store.SetInt("Player_Gold_", ++value)) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(BM_SetIntCommitted)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    ScratchStore scratch;
    if (!scratch.opened) {
        state.SkipWithError("cannot open the store");
        return;
    }
    // A store of realistic size: a hundred levels' crowns and flags.
    for (int id = 1; id <= 100; ++id) {
        scratch.store.SetInt("LevelCrownCount_" + std::to_string(id) + "_", id % 4);
        scratch.store.SetInt("LevelEnterLevel_" + std::to_string(id) + "_", 1);
    }
    scratch.store.SetInt("Player_Gold_", 100);
    for (auto _ : state) benchmark::DoNotOptimize(scratch.store.GetInt("Player_Gold_", 0));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

}  // namespace

// Data modules: a cold start of the data layer, as at game start-up. Each iteration
// builds a fresh game context and in it a fresh DataModuleManager over the shipped tables (so every table file is read
// and parsed again), builds the four modules over a real SQLite preference store, and
// reads the three tables that load later (wheel, video prizes), so all six shipped
// tables are loaded.
//
//   BM_ColdStartFreshInstall: an empty store each time (the first start of the game).
//   BM_ColdStartReturningPlayer: the store of an earlier start with some progress.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "game/core/GameContext.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataModule.h"
#include "game/data/ShopDataModule.h"
#include "game/data/TurntableDataModule.h"

namespace {

using namespace Game;

class BenchFolder {
public:
    BenchFolder() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path = std::filesystem::temp_directory_path() / ("inkbloom-bench-datamodules-" + std::to_string(stamp));
        std::filesystem::create_directories(path);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Builds everything once in a new game context, as a new start of the game does; returns
// the number of rows the modules and tables hold.
std::size_t ColdStart() {
    Game::ContextScope run;
    auto& manager = DataModuleManager::Instance();
    manager.RegisterDataModule();
    std::size_t rows = manager.GetDataModule<LevelDataModule>()->listData.size() +
                       manager.GetDataModule<ItemTempDataModule>()->listData.size() +
                       manager.GetDataModule<ShopDataModule>()->listData.size() +
                       manager.GetDataModule<TurntableDataModule>()->GetAllItems().size();
    rows += manager.localModelManager->GetVideoReward_GoldModelInstance().GetAllElements().size();
    rows += manager.localModelManager->GetVideoReward_ItemModelInstance().GetAllElements().size();
    return rows;
}

void Prepare() {
    Engine::Log::SetEchoToStderr(false);
    Engine::Resources::SetRoot(INKBLOOM_BENCH_RESOURCE_ROOT);
}

void BM_ColdStartFreshInstall(benchmark::State& state) {
    Prepare();
    BenchFolder folder;
    const auto store = folder.path / "prefs.sqlite";
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::PlayerPrefs::Close();
        std::filesystem::remove(store);
        std::filesystem::remove(folder.path / "prefs.sqlite-wal");
        std::filesystem::remove(folder.path / "prefs.sqlite-shm");
        Engine::PlayerPrefs::Open(store);
        state.ResumeTiming();
        rows = ColdStart();
        benchmark::DoNotOptimize(rows);
    }
    Engine::PlayerPrefs::Close();
    if (rows == 0) state.SkipWithError("no shipped tables under the resource root; build the resources first");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ColdStartFreshInstall)->Unit(benchmark::kMillisecond);

void BM_ColdStartReturningPlayer(benchmark::State& state) {
    Prepare();
    BenchFolder folder;
    Engine::PlayerPrefs::Open(folder.path / "prefs.sqlite");
    {
        // An earlier start with a few levels won.
        Game::ContextScope earlier;
        DataModuleManager::Instance().RegisterDataModule();
        auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
        for (int level = 1; level <= 5; ++level) levels->OnLevelPassed(level, 1 + level % 3);
        levels->SetNowSelectLevel(6);
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = ColdStart();
        benchmark::DoNotOptimize(rows);
    }
    Engine::PlayerPrefs::Close();
    if (rows == 0) state.SkipWithError("no shipped tables under the resource root; build the resources first");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ColdStartReturningPlayer)->Unit(benchmark::kMillisecond);

}  // namespace

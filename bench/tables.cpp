// Config tables: loading every shipped table from a cold start (a fresh manager, so each
// table is read from its file and parsed again), and the row reader alone on a large
// in-memory table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/data/LocalModels/LocalModelManager.h"

namespace {

using namespace Game::LocalModels;

// The resource root is set once, outside the timed loop. Building and destroying the manager
// happens inside it, so each iteration pays for that as well as for the six tables.
void BM_LoadShippedTables(benchmark::State& state) {
    Engine::Resources::SetRoot(INKBLOOM_BENCH_RESOURCE_ROOT);
    std::size_t rows = 0;
    for (auto _ : state) {
        LocalModelManager manager;  // cold: nothing loaded yet
        // Overwritten on each pass, not added up, so after the loop it holds the rows of a single
        // pass; the item rate multiplies that by the iterations.
        rows = manager.GetLevel_ItemModelInstance().GetAllElements().size() +
               manager.GetShop_ShopModelInstance().GetAllElements().size() +
               manager.GetItemTemp_AwardModelInstance().GetAllElements().size() +
               manager.GetTurntable_AwardModelInstance().GetAllElements().size() +
               manager.GetVideoReward_GoldModelInstance().GetAllElements().size() +
               manager.GetVideoReward_ItemModelInstance().GetAllElements().size();
        benchmark::DoNotOptimize(rows);
    }
    if (rows == 0) state.SkipWithError("no shipped tables under the resource root; build the resources first");
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows));
}
BENCHMARK(BM_LoadShippedTables);

// A Level_Item table of `count` rows, as the packer writes it.
std::vector<std::uint8_t> LevelTable(int count) {
    std::vector<std::uint8_t> bytes;
    // Appends the low `width` bytes of v, highest byte first: put(46, 2) adds 0x00 0x2E.
    auto put = [&bytes](std::uint32_t v, int width) {
        for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(count), 4);
    const std::string crown = "1,240;2,120;3,72.5";
    for (int id = 1; id <= count; ++id) {
        // The row length counts its own two bytes: 2 + 20 for five numbers + 2 for the text length
        // + 18 characters + 4 for the last number = 46. Change it together with the writes below.
        put(static_cast<std::uint32_t>(2 + 5 * 4 + 2 + crown.size() + 4), 2);
        for (std::uint32_t v : {std::uint32_t(id), std::uint32_t(id), std::uint32_t(id), std::uint32_t(id - 1), 10u}) {
            put(v, 4);
        }
        // The text length also counts its own two bytes: 18 + 2 = 20.
        put(static_cast<std::uint32_t>(crown.size() + 2), 2);
        bytes.insert(bytes.end(), crown.begin(), crown.end());
        put(0, 4);
    }
    return bytes;
}

void BM_ReadLevelRowsInMemory(benchmark::State& state) {
    const auto bytes = LevelTable(static_cast<int>(state.range(0)));
    const Bean::Level_Item builder;
    std::vector<std::unique_ptr<LocalBean>> rows;
    rows.reserve(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Destroys the rows of the previous pass, so freeing them is part of the timing, but keeps
        // the reserved capacity, so the vector does not have to grow while rows arrive.
        rows.clear();
        const bool ok = LocalModelBase::ReadBeans(bytes, builder, "bench",
                                                  [&rows](std::unique_ptr<LocalBean> row) { rows.push_back(std::move(row)); });
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadLevelRowsInMemory)->Arg(1000);

}  // namespace

// Cost of one publish on the event dispatcher: InvokeTrigger with an int argument to
// ten handlers (the busiest events, such as the gold change, reach a handful of views).
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "game/core/EventDispatcher.h"
#include "game/core/GameContext.h"

namespace {

using Game::EventData;
using Game::EventDispatcher;
using Game::EventHandler;

// Keeps a running sum in 64 bits because the published values count up from 1: after 65,536
// publishes the sum is 2,147,516,416, already past a 32-bit int.
struct GoldLabel {
    long long shown = 0;
    void OnGoldChange(const EventData& data) { shown += data.Get<int>(); }
};

constexpr int handlerCount = 10;

void BM_InvokeTrigger10BoundHandlers(benchmark::State& state) {
    Game::ContextScope context;
    EventDispatcher& bus = EventDispatcher::Instance();
    const std::string name = "Bench_GoldChange_Bound";
    // Each handler keeps the address of its element, so this must stay a fixed array that never
    // moves its elements while they are registered.
    std::array<GoldLabel, handlerCount> labels{};
    for (GoldLabel& label : labels) bus.AddListenerTrigger(name, EventHandler::Bind(&label, &GoldLabel::OnGoldChange));
    int gold = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.InvokeTrigger(name, ++gold));
    }
    benchmark::DoNotOptimize(labels[handlerCount - 1].shown);
    // The handlers point into the local array, which is destroyed before the context, so they are
    // removed while it still exists.
    bus.RemoveListenerTriggerAll(name);
    // An item is one handler call, not one publish: 1,000 iterations count as 10,000 items.
    state.SetItemsProcessed(state.iterations() * handlerCount);
}
BENCHMARK(BM_InvokeTrigger10BoundHandlers);

void BM_InvokeTrigger10LambdaHandlers(benchmark::State& state) {
    Game::ContextScope context;
    EventDispatcher& bus = EventDispatcher::Instance();
    const std::string name = "Bench_GoldChange_Lambda";
    std::array<long long, handlerCount> shown{};
    for (int i = 0; i < handlerCount; ++i) {
        // The lambda copies this pointer, since the loop's own variables are gone by the time an
        // event is published.
        long long* slot = &shown[static_cast<std::size_t>(i)];
        bus.AddListenerTrigger(name, EventHandler(slot, "OnGoldChange", [slot](const EventData& data) {
                                   *slot += data.Get<int>();
                               }));
    }
    int gold = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.InvokeTrigger(name, ++gold));
    }
    benchmark::DoNotOptimize(shown[handlerCount - 1]);
    bus.RemoveListenerTriggerAll(name);
    state.SetItemsProcessed(state.iterations() * handlerCount);
}
BENCHMARK(BM_InvokeTrigger10LambdaHandlers);

// A name nobody listens to: the lookup alone.
void BM_InvokeTriggerNoListener(benchmark::State& state) {
    Game::ContextScope context;
    EventDispatcher& bus = EventDispatcher::Instance();
    const std::string name = "Bench_Nobody";
    int gold = 0;
    for (auto _ : state) {
        // Passes a changing int as the other two benchmarks do, so the difference in time comes
        // from having handlers.
        benchmark::DoNotOptimize(bus.InvokeTrigger(name, ++gold));
    }
}
BENCHMARK(BM_InvokeTriggerNoListener);

}  // namespace

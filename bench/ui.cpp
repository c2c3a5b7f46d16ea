// Cost of the UI on the headless software renderer at 720x1280: the sample view
// (Prefabs/UI/SampleView: a header, a button, texts, a slider and the recycling list of
// 30 cells, about a hundred elements) laid out from scratch, drawn, run as a whole
// frame, and scrolled.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Display.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameContext.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/SampleView.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiDemo.h"

#include "AllocationCounter.h"

using BenchSupport::allocations;

namespace {

using namespace Engine;

class SampleScreen {
public:
    SampleScreen() {
        Resources::SetRoot(INKBLOOM_BENCH_RESOURCE_ROOT);
        Scene::SetActive(&scene);
        opened = Display::Init(true, 720, 1280);
        Input::Reset();
        if (!opened) return;
        Game::BuildUiDemo(scene);
        view = Game::MediatorMgr::Instance().GetMediator<Game::SampleView>("SampleView");
        canvas = Game::UIManager::Instance()->root()->GetComponent<Canvas>();
        for (int i = 0; i < 3; ++i) {
            Input::BeginFrame();
            scene.Step(1.0f / 60.0f);
            RenderPipeline::RenderFrame(scene);  // warm: textures uploaded, texts drawn
        }
        rects = CountRects(canvas->transform());
    }
    ~SampleScreen() {
        Display::Shutdown();
        Scene::SetActive(nullptr);
    }
    static int CountRects(const Transform* t) {
        int n = dynamic_cast<const RectTransform*>(t) ? 1 : 0;
        for (const Transform* child : t->Children()) n += CountRects(child);
        return n;
    }
    bool Ready(benchmark::State& state) const {
        if (!opened || !view || !canvas) {
            state.SkipWithError("the sample view could not be built headless");
            return false;
        }
        return true;
    }

    Game::ContextScope gameContext;  // before the scene, so it outlives the scene's objects
    Scene scene;
    bool opened = false;
    Game::SampleView* view = nullptr;
    Canvas* canvas = nullptr;
    int rects = 0;
};

void Report(benchmark::State& state, long long before) {
    const long long made = allocations.load() - before;
    state.counters["allocs_per_iter"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}

long long LayoutsBelow(const Transform* t) {
    long long n = 0;
    if (const auto* rt = dynamic_cast<const RectTransform*>(t)) n = static_cast<long long>(rt->LayoutCount());
    for (const Transform* child : t->Children()) n += LayoutsBelow(child);
    return n;
}

// The view resized between the canvases of the two phones (1080 x 1920 and 1022 x 2272
// units) each iteration: every rectangle whose size follows it is worked out again.
void BM_UiLayoutSampleView(benchmark::State& state) {
    SampleScreen s;
    if (!s.Ready(state)) return;
    auto* root = dynamic_cast<RectTransform*>(s.view->transform());
    bool tall = false;
    const long long layoutsBefore = LayoutsBelow(root);
    const long long before = allocations.load();
    for (auto _ : state) {
        root->SetSizeDelta(tall ? Vector2{1022, 2272} : Vector2{1080, 1920});
        tall = !tall;
        benchmark::DoNotOptimize(root->rect());
    }
    Report(state, before);
    const double layouts = static_cast<double>(LayoutsBelow(root) - layoutsBefore) / static_cast<double>(state.iterations());
    state.counters["rects"] = s.rects;
    state.counters["relaid_per_iter"] = layouts;
    state.SetItemsProcessed(static_cast<long long>(static_cast<double>(state.iterations()) * layouts));
}
BENCHMARK(BM_UiLayoutSampleView)->Unit(benchmark::kMicrosecond);

// The canvas walk alone (layout checks, text caches, tints, quads worked out) on a
// painter with no renderer, so nothing is rasterised.
void BM_UiWalkSampleView(benchmark::State& state) {
    SampleScreen s;
    if (!s.Ready(state)) return;
    Painter painter;
    const long long before = allocations.load();
    for (auto _ : state) {
        painter.Begin(nullptr, 720, 1280);
        painter.SetTransform(Painter::ScreenToPixels(720, 1280));
        Canvas::DrawAll(painter);
        benchmark::ClobberMemory();
    }
    Report(state, before);
    state.counters["graphics"] = Canvas::LastDrawnGraphics();
}
BENCHMARK(BM_UiWalkSampleView)->Unit(benchmark::kMicrosecond);

// One frame drawn of a screen that does not change.
void BM_UiDrawSampleView(benchmark::State& state) {
    SampleScreen s;
    if (!s.Ready(state)) return;
    const long long before = allocations.load();
    for (auto _ : state) {
        RenderPipeline::RenderFrame(s.scene);
        benchmark::ClobberMemory();
    }
    Report(state, before);
    state.counters["graphics"] = Canvas::LastDrawnGraphics();
    state.counters["batches"] = RenderPipeline::LastFrameStats().batches;
}
BENCHMARK(BM_UiDrawSampleView)->Unit(benchmark::kMillisecond);

// The same canvas drawn without the rasterising: clearing the frame alone.
void BM_UiDrawEmptyFrame(benchmark::State& state) {
    Scene scene;
    Scene::SetActive(&scene);
    if (!Display::Init(true, 720, 1280)) {
        state.SkipWithError("headless display did not open");
        return;
    }
    for (auto _ : state) {
        RenderPipeline::RenderFrame(scene);
        benchmark::ClobberMemory();
    }
    Display::Shutdown();
    Scene::SetActive(nullptr);
}
BENCHMARK(BM_UiDrawEmptyFrame)->Unit(benchmark::kMillisecond);

// A whole steady frame: input, scene step (event system, widgets, list) and drawing.
void BM_UiFrameSampleView(benchmark::State& state) {
    SampleScreen s;
    if (!s.Ready(state)) return;
    const long long before = allocations.load();
    for (auto _ : state) {
        Input::BeginFrame();
        s.scene.Step(1.0f / 60.0f);
        RenderPipeline::RenderFrame(s.scene);
        benchmark::ClobberMemory();
    }
    Report(state, before);
}
BENCHMARK(BM_UiFrameSampleView)->Unit(benchmark::kMillisecond);

// The list scrolled by 7 units every frame, down and back: rows are recycled and their
// cells shown for new numbers (their labels drawn anew).
void BM_UiScrollSampleView(benchmark::State& state) {
    SampleScreen s;
    if (!s.Ready(state)) return;
    LoopListView* list = s.view->List();
    float y = 0, step = 7;
    for (auto _ : state) {
        y += step;
        if (y > 1800 || y < 0) step = -step;
        list->MovePanelToItemIndex(0, y);
        Input::BeginFrame();
        s.scene.Step(1.0f / 60.0f);
        RenderPipeline::RenderFrame(s.scene);
        benchmark::ClobberMemory();
    }
    state.counters["rows_made"] = list->CreatedItemCount();
}
BENCHMARK(BM_UiScrollSampleView)->Unit(benchmark::kMillisecond);

}  // namespace

// The whole headless game frame as the game binary runs it (input, web polling,
// Scene::Step with physics, logic and the liquid pass, then the world and UI drawn on the
// 720x1280 software renderer), on the game's own scene: BuildGameScene with its loading
// screen, flow controller, liquid camera and plane, play view and views.
//
//   BM_LevelFrame/N         level 1 open in the play view and its opening reveal over, N
//                           particles poured by the game's own emitter
//                           (FlowObjectGenerator from spouts spread
//                           over the top of the view, the judge never reaching its
//                           verdict); then 60 frames, drawn and not drawn in turn, so
//                           both follow the same pour: the mean of each kind
//   BM_StartMenu62Frames    a fresh start: the loading screen's 62 frames to the start
//                           menu, drawn; the start menu must be open and the loading
//                           screen gone by then
//   BM_FirstOpen/V/B        the frame a view first opens in from the start menu (the
//                           open and that frame drawn), V 0: the wheel, 1: the shop;
//                           B 1: the background loader has handed over what the loading
//                           screen queued, B 0: it is stopped after every frame, so every
//                           picture is read and decoded at its first use, as without it
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "engine/DataPaths.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/net/WebRequestManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/core/GameContext.h"
#include "game/core/GameControl.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameScene.h"
#include "game/liquid/FlowObjectGenerator.h"
#include "game/ui/LoadMask.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMediator.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 720, kHeight = 1280;

double Mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// The game as the headless runner sets it up: its own context, a fresh data folder, the
// built resource root, the headless display, the game scene.
class GameRun {
public:
    explicit GameRun(int startLevel)
        : data(std::filesystem::temp_directory_path() / ("inkbloom-bench-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        Resources::SetRoot(INKBLOOM_BENCH_RESOURCE_ROOT);
        Template::ClearCache();
        DataPaths::SetUserDataDir(data);
        context.Context().random.seed(20240u);
        PlayerPrefs::Open(data / "prefs.sqlite");
        Display::Init(true, kWidth, kHeight, "Inkbloom");
        Input::SetScreenSize(Display::Width(), Display::Height());
        Time::Reset();
        scene = &Scene::Active();
        Game::BuildGameScene(*scene, startLevel);
    }
    ~GameRun() {
        scene->UnloadAll(false);
        WebRequestManager::Instance().AbortAll();
        context.Context().backgroundLoader.Shutdown();
        // The next run reads and decodes its pictures again, as a fresh start does.
        Sprite::ClearCache();
        Material::ClearCache();
        Texture::ClearCache();
        Display::Shutdown();
        PlayerPrefs::Close();
        std::filesystem::remove_all(data);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // One frame of the runner's loop; drawn or not (--no-render).
    void Frame(bool draw) {
        Input::BeginFrame();
        WebRequestManager::Instance().Poll();
        context.Context().backgroundLoader.Poll();
        scene->Step(kFrame);
        if (draw) {
            RenderPipeline::RenderFrame(*scene);
            Display::Present();
        }
    }

    Scene& GetScene() { return *scene; }
    BackgroundLoader& Loader() { return context.Context().backgroundLoader; }

private:
    std::filesystem::path data;
    Game::ContextScope context;
    Scene* scene = nullptr;
};

bool ViewOpen(const char* name) {
    const Game::UIMediator* view = Game::MediatorMgr::Instance().GetMediator(name);
    return view && view->IsOpened && view->ViewComponent() && view->ViewComponent()->ActiveInHierarchy();
}

void BM_LevelFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int spouts = 20;
    constexpr int timedFrames = 60;
    std::vector<double> drawn, undrawn;
    int particles = 0;
    for (auto _ : state) {
        GameRun run(1);
        Game::GameControl* control = nullptr;
        for (int i = 0; i < 600; ++i) {
            run.Frame(true);
            control = Game::GameControl::Instance();
            if (control && control->GameSte() == Game::GameState::Start && ViewOpen("PlayView")) break;
        }
        if (!control || control->GameSte() != Game::GameState::Start) {
            state.SkipWithError("level 1 did not open");
            return;
        }
        // The frames of play, not the level's opening: the heart-shaped reveal and the
        // loading mask are over first.
        Engine::Transform* view = Game::MediatorMgr::Instance().GetMediator("PlayView")->ViewComponent()->transform();
        Engine::Transform* reveal = view->FindDeep("Mask");
        for (int i = 0; i < 300 && (Game::LoadMask::Instance() || (reveal && reveal->gameObject()->ActiveSelf())); ++i) {
            run.Frame(true);
        }
        // Spouts across the top of the game camera's view, pouring N between them in
        // about half a second of bursts; a long wait keeps the judge from its verdict.
        Camera* camera = Camera::main();
        const Vector3 left = camera->ViewportToWorldPoint({0.1f, 0.85f, 0});
        const Vector3 right = camera->ViewportToWorldPoint({0.9f, 0.85f, 0});
        std::vector<Game::FlowEmissionInfo> points;
        for (int i = 0; i < spouts; ++i) {
            GameObject* spout = run.GetScene().CreateGameObject("BenchSpout");
            const float t = static_cast<float>(i) / (spouts - 1);
            spout->transform()->SetPosition({left.x + (right.x - left.x) * t, left.y, 0});
            Game::FlowEmissionInfo info;
            info.waitTime = 1000;
            info.spawnNum = count / spouts + (i < count % spouts ? 1 : 0);
            info.minNumPer = info.maxNumPer = std::max(1, count / (spouts * 30));
            info.spawn_interval = 0;
            info.emissPoint = run.GetScene().CreateGameObject("point", spout->transform())->transform();
            points.push_back(info);
        }
        Game::FlowObjectGenerator* generator = Game::FlowObjectGenerator::Instance();
        const Game::FlowEmissionInfo first = points.front();
        points.erase(points.begin());
        generator->StartGenerator(first, points, {});
        for (int guard = 0; guard < 600 && generator->ParticleCount() < count; ++guard) run.Frame(true);
        for (int i = 0; i < 5; ++i) run.Frame(true);
        for (int i = 0; i < timedFrames; ++i) {
            const bool draw = i % 2 == 0;
            const auto start = Clock::now();
            run.Frame(draw);
            const double us = std::chrono::duration<double>(Clock::now() - start).count() * 1e6;
            (draw ? drawn : undrawn).push_back(us);
        }
        particles = generator->ParticleCount();
        state.SetIterationTime((Mean(drawn) + Mean(undrawn)) / 2e6);
    }
    state.counters["particles"] = particles;
    state.counters["drawn_ms"] = Mean(drawn) / 1000;
    state.counters["undrawn_ms"] = Mean(undrawn) / 1000;
}
BENCHMARK(BM_LevelFrame)->Arg(100)->Arg(300)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// The big pours take seconds a frame without drawing (see bench/README.md): one run each.
BENCHMARK(BM_LevelFrame)->Arg(1000)->Arg(3000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartMenu62Frames(benchmark::State& state) {
    int open = 0, firstOpenFrame = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        GameRun run(0);
        for (int i = 0; i < 62; ++i) run.Frame(true);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        open = ViewOpen("StartView") && !ViewOpen("LoadingView") ? 1 : 0;
        firstOpenFrame = 62;
        for (int i = 0; i < 300 && !(ViewOpen("StartView") && !ViewOpen("LoadingView")); ++i) {
            run.Frame(true);
            ++firstOpenFrame;
        }
    }
    state.counters["menu_open_at_62"] = open;
    state.counters["menu_open_frame"] = firstOpenFrame;
}
BENCHMARK(BM_StartMenu62Frames)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FirstOpen(benchmark::State& state) {
    const char* view = state.range(0) == 0 ? "TurntableView" : "ShopView";
    const bool background = state.range(1) == 1;
    int opened = 0;
    for (auto _ : state) {
        GameRun run(0);
        // Stopped after every frame, the loader drops what it was given (the hand-over of
        // the templates' read queues the pictures anew): they wait for their first use.
        auto frame = [&run, background] {
            run.Frame(true);
            if (!background) run.Loader().Shutdown();
        };
        for (int i = 0; i < 400 && !(ViewOpen("StartView") && !ViewOpen("LoadingView")); ++i) frame();
        // The menu's frames until everything queued is handed over.
        for (int i = 0; i < 2000 && run.Loader().Pending() > 0; ++i) frame();
        for (int i = 0; i < 10; ++i) frame();
        const auto start = Clock::now();
        Game::UIManager::Instance()->OpenUI(view, Game::GameConfigs::ResourcesPath_UI);
        run.Frame(true);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        opened = ViewOpen(view) && run.Loader().Pending() == 0 ? 1 : 0;
    }
    state.counters["opened"] = opened;
}
BENCHMARK(BM_FirstOpen)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace

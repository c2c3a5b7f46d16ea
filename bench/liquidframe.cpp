// Cost of one game frame while the liquid pours, built from the game's own parts: the
// particle template "Prefabs/Flow/FlowObj" (FlowObject), the emitter and judge
// (FlowObjectGenerator), a cup (ObsCup with its boxes, rim and counting zone), a drawn
// line (GameLine) and the line drawer (DrawLineManager, idle).
//
//   BM_LiquidFrame/N        one Scene::Step of 0.02 s (one physics step with contact
//                           delivery, then every component's Update and the routines)
//                           while N particles are in flight: five spouts have just
//                           poured N between them over a drawn ramp into a cup. Each
//                           iteration builds the level, pours, then times 40 frames;
//                           the iteration time is their mean.
//   BM_Pour300FlowObjects   the reference workload of ../shared/bench/pour300.md built as
//                           written, with FlowObject particles: the physics step alone
//                           (PhysicsWorld::FixedStep, including the particles' contact
//                           hooks) for steps 1..300 and 601..1200, and the particles
//                           inside the cup at the end.
//   BM_Pour300GameFrame     the same scene as whole headless frames: Scene::Step of 1/60 s
//                           (physics, game logic and the game's own liquid camera, whose
//                           LateUpdate splats, filters and shades the particles onto the
//                           game's liquid plane) and the world drawn on the 720x1280
//                           software renderer. No view is opened, so no UI is drawn
//                           (bench_ui measures the UI).
//   BM_GameFrame/N/D        a whole headless frame with N particles (100 .. 3000) poured
//                           into a wide cup: Scene::Step of 1/60 s with the game's liquid
//                           camera and plane, and (D = 1) the world drawn at 720x1280;
//                           D = 0 is the same frame without drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "game/core/GameContext.h"
#include "game/data/CommonTools.h"
#include "game/level/ObsCup.h"
#include "game/liquid/DrawLineManager.h"
#include "game/liquid/FlowObject.h"
#include "game/liquid/FlowObjectGenerator.h"
#include "game/liquid/GameLine.h"
#include "game/liquid/LiquidCameraSupport.h"
#include "game/liquid/LiquidHooks.h"
#include "game/liquid/LiquidPass.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

double Mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + static_cast<long>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    if (v.size() % 2 == 1) return *mid;
    return (*mid + *std::max_element(v.begin(), mid)) / 2.0;
}

// The game-wide settings a benchmark changes, restored afterwards, and a game context of
// its own.
class SettingsScope {
public:
    SettingsScope(Vector2 gravity, int velocityIterations, int positionIterations)
        : gravity(Physics2D::Gravity()),
          velocity(Physics2D::VelocityIterations()),
          position(Physics2D::PositionIterations()),
          step(Time::fixedDeltaTime),
          root(Resources::Root()) {
        Physics2D::SetGravity(gravity);
        Physics2D::SetVelocityIterations(velocityIterations);
        Physics2D::SetPositionIterations(positionIterations);
        Resources::SetRoot(INKBLOOM_BENCH_RESOURCE_ROOT);
        Game::CommonTools::SeedRandom(300);
        // The judge acts while the attempt flows; nothing here ever wins it.
        Game::LiquidHooks::Instance().gameState = [] { return Game::GameState::Flowing; };
    }
    ~SettingsScope() {
        Physics2D::SetGravity(gravity);
        Physics2D::SetVelocityIterations(velocity);
        Physics2D::SetPositionIterations(position);
        Time::fixedDeltaTime = step;
        Resources::SetRoot(root);
    }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

private:
    Game::ContextScope context;  // first: the scenes of the benchmark go before it
    Vector2 gravity;
    int velocity, position;
    float step;
    std::filesystem::path root;
};

// The parts every liquid scene has: the camera, the idle line drawer, the emitter.
struct LiquidScene {
    explicit LiquidScene(float fixedStep) {
        Scene::SetActive(&scene);
        Time::Reset();
        Time::fixedDeltaTime = fixedStep;
        Input::Reset();
        GameObject* cameraObject = scene.CreateGameObject("GameCamera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<Camera>();
        camera->orthographicSize = 5;
        drawer = scene.CreateGameObject("DrawLineManager")->AddComponent<Game::DrawLineManager>();
        drawer->SetIsDrawLineEnable(true);
        generator = scene.CreateGameObject("FlowObjectGenerator")->AddComponent<Game::FlowObjectGenerator>();
        generator->particlesParent = scene.CreateGameObject("Particles")->transform();
    }
    ~LiquidScene() { Scene::SetActive(nullptr); }

    // The game's liquid as the game scene builds it: the particle pictures seen only by
    // the liquid camera, whose pass shows them on the plane in the water colour.
    Game::LiquidCameraSupport* AddGameLiquid() {
        camera->orthographicSize = 6.4f;  // 100 pixels a unit on the 720 x 1280 screen
        camera->backgroundColor = Color(0.96f, 0.93f, 0.87f, 1.0f);
        camera->cullingMask &= ~(1u << Game::LiquidCameraSupport::LiquidLayer);
        GameObject* liquidCamera = scene.CreateGameObject("LiquidCamera", camera->transform());
        auto* liquidView = liquidCamera->AddComponent<Camera>();
        liquidView->orthographicSize = camera->orthographicSize;
        liquidView->cullingMask = 1u << Game::LiquidCameraSupport::LiquidLayer;
        liquidView->SetEnabled(false);
        auto* plane = scene.CreateGameObject("metaballPlane")->AddComponent<MeshQuadRenderer>();
        plane->material = Material::Create("metaballPlane");
        plane->material->SetColor("_Color", Color(0.26f, 0.55f, 0.94f, 1));
        plane->sortingOrder = 5;
        auto* liquid = liquidCamera->AddComponent<Game::LiquidCameraSupport>();
        liquid->targetRnderer = plane;
        liquid->Stoke = 0.14f;
        liquid->StokeColor = Color(0.62f, 0.66f, 0.78f, 1);
        liquid->Stoke2 = 0.10f;
        liquid->StokeColor2 = Color(0.84f, 0.87f, 0.94f, 1);
        return liquid;
    }
    LiquidScene(const LiquidScene&) = delete;
    LiquidScene& operator=(const LiquidScene&) = delete;

    BoxCollider2D* StaticBox(Vector2 center, Vector2 size, float degrees, const std::shared_ptr<PhysicsMaterial2D>& material,
                             Transform* parent = nullptr, const char* name = "Obstacle") {
        GameObject* go = scene.CreateGameObject(name, parent);
        go->transform()->SetLocalPosition(center);
        go->transform()->SetLocalEulerAngles({0, 0, degrees});
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        if (material) box->SetSharedMaterial(material);
        return box;
    }

    // A cup of boxes centred at `center` with its rim and counting zone.
    Game::ObsCup* Cup(Vector2 center, Vector2 size, int succeedNum) {
        GameObject* go = scene.CreateGameObject("Cup");
        go->transform()->SetPosition(center);
        auto* cup = go->AddComponent<Game::ObsCup>();
        cup->succeedNum = succeedNum;
        StaticBox({0, -size.y / 2}, {size.x, 0.1f}, 0, nullptr, go->transform(), "floor");
        StaticBox({-size.x / 2, 0}, {0.1f, size.y}, 0, nullptr, go->transform(), "wallLeft");
        StaticBox({size.x / 2, 0}, {0.1f, size.y}, 0, nullptr, go->transform(), "wallRight");
        StaticBox({0, size.y / 2}, {size.x, 0.05f}, 0, nullptr, go->transform(), "top")->SetIsTrigger(true);
        StaticBox({0, 0}, {size.x - 0.2f, size.y - 0.2f}, 0, nullptr, go->transform(), "area")->SetIsTrigger(true);
        return cup;
    }

    Game::FlowEmissionInfo Spout(Vector2 at, int spawnNum) {
        GameObject* spout = scene.CreateGameObject("spout");
        spout->transform()->SetPosition(at);
        Game::FlowEmissionInfo info;
        info.spawnNum = spawnNum;
        info.waitTime = 10;
        info.emissPoint = scene.CreateGameObject("point", spout->transform())->transform();
        return info;
    }

    int InCups() const {
        int inside = 0;
        for (const auto& [flow, object] : generator->AllFlows()) {
            inside += flow && flow->life == Game::FlowObject::LIFESTATE::ENTER ? 1 : 0;
        }
        return inside;
    }

    Scene scene;
    Camera* camera = nullptr;
    Game::DrawLineManager* drawer = nullptr;
    Game::FlowObjectGenerator* generator = nullptr;
};

// ---- one frame of a level with N particles in flight ----

void BM_LiquidFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr float dt = 0.02f;
    constexpr int spouts = 5;
    constexpr int timedFrames = 40;
    SettingsScope settings({0, -9.81f}, 8, 3);
    std::vector<double> frames;
    int inCup = 0, particles = 0;
    for (auto _ : state) {
        LiquidScene level(dt);
        Game::ObsCup* cup = level.Cup({0.6f, -3.2f}, {3.0f, 2.0f}, count + 1000);
        // A drawn ramp, resting where it was drawn (no body): many thin segment boxes.
        Game::GameLine* ramp = level.drawer->GetLine(nullptr, Color::Black());
        for (int i = 0; i <= 24; ++i) {
            const float t = static_cast<float>(i) / 24.0f;
            ramp->OnDrawing({-2.4f + 2.8f * t, 1.0f - 1.0f * t + 0.15f * std::sin(t * 3.1f)}, false);
        }
        ramp->SetBoxColliderEnable(true);
        std::vector<Game::FlowEmissionInfo> more;
        for (int i = 1; i < spouts; ++i) more.push_back(level.Spout({-2.0f + 0.22f * static_cast<float>(i), 3.2f}, count / spouts));
        level.generator->StartGenerator(level.Spout({-2.0f, 3.2f}, count - (spouts - 1) * (count / spouts)), more, {cup});
        // Pour: one particle a frame from each spout until all N are out.
        for (int guard = 0; guard < 2000 && level.generator->ParticleCount() < count; ++guard) level.scene.Step(dt);
        double seconds = 0;
        for (int i = 0; i < timedFrames; ++i) {
            const auto start = Clock::now();
            level.scene.Step(dt);
            const double s = std::chrono::duration<double>(Clock::now() - start).count();
            seconds += s;
            frames.push_back(s * 1e6);
        }
        state.SetIterationTime(seconds / timedFrames);
        inCup = level.InCups();
        particles = level.generator->ParticleCount();
    }
    state.counters["particles"] = particles;
    state.counters["frame_mean_us"] = Mean(frames);
    state.counters["frame_median_us"] = Median(frames);
    state.counters["in_cup_after"] = inCup;
}
BENCHMARK(BM_LiquidFrame)->Arg(100)->Arg(300)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

// ---- the reference workload "pour300" with FlowObject particles ----

struct Pour300 {
    static constexpr float dt = 1.0f / 60.0f;
    static constexpr int totalSteps = 1200;
    static constexpr int particles = 300;
    static constexpr unsigned seed = 300;

    static bool InCup(Vector2 p) { return p.x > -0.5f && p.x < 2.5f && p.y > -2.0f && p.y < 0.5f; }

    explicit Pour300(LiquidScene& scene) : level(scene), random(seed), jitter(-0.05f, 0.05f) {
        auto material = PhysicsMaterial2D::Make(0.1f, 0.1f);
        level.StaticBox({1.0f, -2.0f}, {3.0f, 0.1f}, 0, material);    // floor, x -0.5 .. 2.5
        level.StaticBox({-0.5f, -0.75f}, {0.1f, 2.5f}, 0, material);  // walls, y -2.0 .. 0.5
        level.StaticBox({2.5f, -0.75f}, {0.1f, 2.5f}, 0, material);
        // The slanted line from (-1.5, 2.0) to (0.5, 1.2), 0.04 thick.
        level.StaticBox({-0.5f, 1.6f}, {std::hypot(2.0f, 0.8f), 0.04f}, std::atan2(-0.8f, 2.0f) * Rad2Deg, material);
        flowTemplate = Template::Load(Game::FlowObject::TemplatePath);
    }

    // One more particle, until 300: a FlowObject from the game's template, with the
    // workload's mass (from density 1), no angular damping and its start velocity.
    void Spawn() {
        if (static_cast<int>(drops.size()) >= particles || !flowTemplate) return;
        GameObject* go = flowTemplate->Instantiate();
        go->transform()->SetPosition({-1.2f + jitter(random), 3.0f});
        auto* body = go->GetComponent<Rigidbody2D>();
        body->SetUseAutoMass(true);
        body->SetAngularDrag(0);
        body->SetVelocity({0, -1.5f});
        drops.push_back(go->GetComponent<Game::FlowObject>());
    }
    int InCupCount() const {
        return static_cast<int>(std::count_if(drops.begin(), drops.end(), [](Game::FlowObject* f) {
            return InCup(f->transform()->Position());
        }));
    }

    LiquidScene& level;
    std::shared_ptr<const Template> flowTemplate;
    std::mt19937 random;
    std::uniform_real_distribution<float> jitter;
    std::vector<Game::FlowObject*> drops;
};

struct PhaseTimes {
    std::vector<double> pouring;  // steps 1..300, microseconds
    std::vector<double> settled;  // steps 601..1200
    void Add(int step, double us) {
        if (step <= 300) pouring.push_back(us);
        if (step >= 601) settled.push_back(us);
    }
    void Report(benchmark::State& state, const char* prefix) const {
        const std::string p(prefix);
        state.counters[p + "pour_mean_us"] = Mean(pouring);
        state.counters[p + "pour_median_us"] = Median(pouring);
        state.counters[p + "settled_mean_us"] = Mean(settled);
        state.counters[p + "settled_median_us"] = Median(settled);
    }
};

void BM_Pour300FlowObjects(benchmark::State& state) {
    SettingsScope settings({0, -9.8f}, 8, 3);
    PhaseTimes times;
    int inCup = 0;
    for (auto _ : state) {
        LiquidScene level(Pour300::dt);
        Pour300 pour(level);
        if (!pour.flowTemplate) {
            state.SkipWithError("no particle template in the resource root");
            return;
        }
        PhysicsWorld& world = PhysicsWorld::For(level.scene);
        double runSeconds = 0;
        for (int step = 1; step <= Pour300::totalSteps; ++step) {
            pour.Spawn();
            const auto start = Clock::now();
            world.FixedStep(Pour300::dt);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            runSeconds += seconds;
            times.Add(step, seconds * 1e6);
        }
        inCup = pour.InCupCount();
        state.SetIterationTime(runSeconds);
    }
    times.Report(state, "");
    state.counters["in_cup"] = inCup;
}
BENCHMARK(BM_Pour300FlowObjects)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Pour300GameFrame(benchmark::State& state) {
    SettingsScope settings({0, -9.8f}, 8, 3);
    if (!Display::Init(true, 720, 1280)) {
        state.SkipWithError("headless display did not open");
        return;
    }
    PhaseTimes times;
    int inCup = 0;
    for (auto _ : state) {
        LiquidScene level(Pour300::dt);
        level.AddGameLiquid();
        level.camera->orthographicSize = 5;  // the workload's view
        Pour300 pour(level);
        if (!pour.flowTemplate) {
            state.SkipWithError("no particle template in the resource root");
            break;
        }
        double runSeconds = 0;
        for (int step = 1; step <= Pour300::totalSteps; ++step) {
            const auto start = Clock::now();
            pour.Spawn();
            level.scene.Step(Pour300::dt);  // the liquid camera's pass runs in its LateUpdate
            RenderPipeline::RenderFrame(level.scene);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            runSeconds += seconds;
            times.Add(step, seconds * 1e6);
        }
        inCup = pour.InCupCount();
        state.SetIterationTime(runSeconds);
    }
    Display::Shutdown();
    times.Report(state, "frame_");
    state.counters["in_cup"] = inCup;
}
BENCHMARK(BM_Pour300GameFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- a whole headless frame with N particles, with and without drawing ----

void BM_GameFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;
    constexpr float dt = 1.0f / 60.0f;
    constexpr int timedFrames = 40;
    SettingsScope settings({0, -9.81f}, 8, 3);
    if (!Display::Init(true, 720, 1280)) {
        state.SkipWithError("headless display did not open");
        return;
    }
    std::vector<double> frames;
    int particles = 0;
    for (auto _ : state) {
        LiquidScene level(dt);
        level.AddGameLiquid();
        // A cup as wide as the view, deep enough for 3000 drops.
        Game::ObsCup* cup = level.Cup({0, -3.4f}, {6.6f, 4.0f}, count + 1000);
        const int spouts = std::clamp(count / 60, 5, 30);
        std::vector<Game::FlowEmissionInfo> more;
        for (int i = 1; i < spouts; ++i) {
            more.push_back(level.Spout({-3.0f + 6.0f * static_cast<float>(i) / static_cast<float>(spouts), 4.5f}, count / spouts));
        }
        level.generator->StartGenerator(level.Spout({-3.0f, 4.5f}, count - (spouts - 1) * (count / spouts)), more, {cup});
        for (int guard = 0; guard < 4000 && level.generator->ParticleCount() < count; ++guard) level.scene.Step(dt);
        double seconds = 0;
        for (int i = 0; i < timedFrames; ++i) {
            const auto start = Clock::now();
            level.scene.Step(dt);
            if (draw) RenderPipeline::RenderFrame(level.scene);
            const double s = std::chrono::duration<double>(Clock::now() - start).count();
            seconds += s;
            frames.push_back(s * 1e6);
        }
        state.SetIterationTime(seconds / timedFrames);
        particles = level.generator->ParticleCount();
    }
    Display::Shutdown();
    state.counters["particles"] = particles;
    state.counters["frame_median_us"] = Median(frames);
}
BENCHMARK(BM_GameFrame)
    ->ArgsProduct({{100, 300, 1000, 3000}, {0, 1}})
    ->ArgNames({"particles", "draw"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

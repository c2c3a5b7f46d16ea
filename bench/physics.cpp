// Cost of the physics step: the engine's PhysicsWorld::FixedStep (transform sync, the
// Box2D step, pose write-back, contact delivery).
//
//   BM_StepCirclesInCup/N   one step with N small dynamic circles piled in a cup
//                           (sleeping off, so every step does the full work)
//   BM_Pour300              the reference workload of ../shared/bench/pour300.md,
//                           built as written, through the engine's components
//   BM_Pour300RawBox2D      the same scene straight on a b2World, for the engine's
//                           share of the cost
//   BM_Pour300EngineVsBox2D the engine's step and the bare b2World::Step on the identical
//                           world, alternated step by step in one process: every engine
//                           body gets a twin in a second b2World made from the engine's
//                           own body and fixture (same pose bits, same shapes, same
//                           creation order), so both worlds follow the same trajectory
//                           (checked bit for bit after every step)
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

// Restores the game-wide physics settings a benchmark changed.
class SettingsScope {
public:
    // The initializer list reads the current settings before the body overwrites them, so the
    // destructor can put back what was there. The object must outlive every step that relies on
    // the values, which is why each benchmark declares it before its scene.
    SettingsScope(Vector2 gravity, int velocityIterations, int positionIterations)
        : savedGravity(Physics2D::Gravity()),
          savedVelocity(Physics2D::VelocityIterations()),
          savedPosition(Physics2D::PositionIterations()) {
        Physics2D::SetGravity(gravity);
        Physics2D::SetVelocityIterations(velocityIterations);
        Physics2D::SetPositionIterations(positionIterations);
    }
    ~SettingsScope() {
        Physics2D::SetGravity(savedGravity);
        Physics2D::SetVelocityIterations(savedVelocity);
        Physics2D::SetPositionIterations(savedPosition);
    }
    // A copy would hold the same saved values and restore them a second time at its own end,
    // perhaps while another scope is still in force.
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

private:
    Vector2 savedGravity;
    int savedVelocity, savedPosition;
};

// Makes an obstacle from a collider alone. No Rigidbody2D is added, which is what sets it apart
// from the falling circles. The angle is in degrees here, while RawBox takes radians, so callers
// convert Pour300::LineRadians() with Rad2Deg.
BoxCollider2D* StaticBox(Scene& scene, Vector2 center, Vector2 size, float degrees,
                         const std::shared_ptr<PhysicsMaterial2D>& material) {
    GameObject* go = scene.CreateGameObject("Obstacle");
    go->transform()->SetPosition(center);
    go->transform()->SetRotation2D(degrees);
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetSharedMaterial(material);
    return box;
}

// ---- N circles in a cup ----

void BM_StepCirclesInCup(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SettingsScope settings({0, -9.81f}, 8, 3);
    Scene scene;
    auto material = PhysicsMaterial2D::Make(0.1f, 0.1f);
    // The floor's top face lies at y = 0 (-0.05 + 0.05) and the walls' inner faces at x = -1 and
    // 1. The walls reach up to y = 3.1, above the highest start row of the largest run: 500
    // circles fill 25 rows, the last at y = 2.5.
    StaticBox(scene, {0, -0.05f}, {2.2f, 0.1f}, 0, material);
    StaticBox(scene, {-1.05f, 1.5f}, {0.1f, 3.2f}, 0, material);
    StaticBox(scene, {1.05f, 1.5f}, {0.1f, 3.2f}, 0, material);
    constexpr float radius = 0.04f;
    for (int i = 0; i < count; ++i) {
        GameObject* go = scene.CreateGameObject("FlowObj(Clone)");
        // Rows of 20 at a pitch of 0.1, wider than the circle's diameter of 0.08, so no two
        // circles overlap at the start. Circle 45 is column 5 of row 2 and starts at (-0.45, 0.3).
        // The outer columns at x = -0.95 and 0.95 clear the walls by 0.01.
        go->transform()->SetPosition({-0.95f + 0.1f * static_cast<float>(i % 20), 0.1f + 0.1f * static_cast<float>(i / 20)});
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetSleepingAllowed(false);
        auto* circle = go->AddComponent<CircleCollider2D>();
        circle->SetRadius(radius);
        circle->SetSharedMaterial(material);
    }
    PhysicsWorld& world = PhysicsWorld::For(scene);
    constexpr float dt = 0.02f;
    // These 120 steps cover 2.4 simulated seconds outside the timed loop, so the fall itself is
    // not measured. The timed steps then carry on in the same world instead of starting afresh.
    for (int i = 0; i < 120; ++i) world.FixedStep(dt);  // let the pile form
    for (auto _ : state) world.FixedStep(dt);
    state.counters["bodies"] = static_cast<double>(world.BodyCount());
    state.counters["touching_pairs"] = static_cast<double>(world.TouchingPairCount());
}
BENCHMARK(BM_StepCirclesInCup)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// ---- the reference workload "pour300" ----

struct Pour300 {
    // At 1/60 s a step, the 1200 steps simulate 20 seconds. One particle is added per step, so the
    // pour fills exactly steps 1 to 300, the range StepTimes files under pouring.
    static constexpr float dt = 1.0f / 60.0f;
    static constexpr int totalSteps = 1200;
    static constexpr int particles = 300;
    static constexpr float radius = 0.06f;
    static constexpr unsigned seed = 300;  // fixed seed for the spawn jitter

    // The slanted line: from (-1.5, 2.0) to (0.5, 1.2), 0.04 thick.
    static Vector2 LineCenter() { return {-0.5f, 1.6f}; }
    // The length and angle both come from the end points' difference (2.0, -0.8): about 2.154 long
    // and -0.381 radians, or -21.8 degrees, so the line falls towards the right. The three helpers
    // must change together if an end point moves.
    static float LineLength() { return std::hypot(2.0f, -0.8f); }
    static float LineRadians() { return std::atan2(-0.8f, 2.0f); }
    // Tests the particle's centre, with strict bounds taken from the centre lines of the walls and
    // floor and from the walls' top at y = 0.5. Change it along with the obstacle boxes, which the
    // three pour benchmarks each spell out themselves.
    static bool InCup(Vector2 p) { return p.x > -0.5f && p.x < 2.5f && p.y > -2.0f && p.y < 0.5f; }
};

// Sorts step times into two phases and drops steps 301 to 600, when the last particles are still
// falling and coming to rest. Samples from all iterations gather in the same vectors, so five runs
// give 1500 pouring and 3000 settled values.
struct StepTimes {
    std::vector<double> pouring;  // steps 1..300, microseconds
    std::vector<double> settled;  // steps 601..1200
    void Add(int step, double us) {
        if (step <= 300) pouring.push_back(us);
        if (step >= 601) settled.push_back(us);
    }
};

// The 0.0 start value makes the sum a double, and the empty test avoids dividing zero by zero.
double Mean(const std::vector<double>& v) { return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); }
// Takes its vector by value because nth_element reorders it; the caller's samples keep their
// order.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + static_cast<long>(v.size() / 2);
    // Only a partial sort: afterwards mid holds its sorted value and nothing before it is larger.
    // For an even count the lower middle value is therefore the maximum of the front part. With
    // {4, 1, 3, 2}, mid is 3, the front holds 1 and 2, and the median is (3 + 2) / 2 = 2.5.
    std::nth_element(v.begin(), mid, v.end());
    if (v.size() % 2 == 1) return *mid;
    return (*mid + *std::max_element(v.begin(), mid)) / 2.0;
}

// Shared by the engine and the raw Box2D variant, so both print the same counter names and can be
// compared line by line. The times cover all iterations, while inCup is the count from the last
// one.
void Report(benchmark::State& state, const StepTimes& times, int inCup) {
    state.counters["pour_mean_us"] = Mean(times.pouring);
    state.counters["pour_median_us"] = Median(times.pouring);
    state.counters["settled_mean_us"] = Mean(times.settled);
    state.counters["settled_median_us"] = Median(times.settled);
    state.counters["in_cup"] = inCup;
}

// Each iteration builds the whole scene again and plays the full 1200 steps. Only the FixedStep
// calls are timed by hand; object creation and the final count stay outside the clock.
void BM_Pour300(benchmark::State& state) {
    SettingsScope settings({0, -9.8f}, 8, 3);
    StepTimes times;
    int inCup = 0;
    for (auto _ : state) {
        Scene scene;
        auto material = PhysicsMaterial2D::Make(0.1f, 0.1f);
        StaticBox(scene, {1.0f, -2.0f}, {3.0f, 0.1f}, 0, material);    // floor, x -0.5 .. 2.5
        StaticBox(scene, {-0.5f, -0.75f}, {0.1f, 2.5f}, 0, material);  // walls, y -2.0 .. 0.5
        StaticBox(scene, {2.5f, -0.75f}, {0.1f, 2.5f}, 0, material);
        StaticBox(scene, Pour300::LineCenter(), {Pour300::LineLength(), 0.04f}, Pour300::LineRadians() * Rad2Deg, material);
        PhysicsWorld& world = PhysicsWorld::For(scene);
        // Seeded inside the loop, so every iteration pours the same particles at the same places.
        // The raw variant draws from the same seed and range, one number per particle, and so gets
        // the same jitter.
        std::mt19937 random(Pour300::seed);
        std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
        std::vector<Transform*> drops;
        double runSeconds = 0;
        for (int step = 1; step <= Pour300::totalSteps; ++step) {
            // Adds one particle before each step until 300 exist, so the first step already moves
            // a particle.
            if (static_cast<int>(drops.size()) < Pour300::particles) {
                GameObject* go = scene.CreateGameObject("FlowObj(Clone)");
                // The start x lies between -1.25 and -1.15, above the upper part of the slanted
                // line, whose surface is near y = 1.9 there. Particles land on it and run down to
                // the right, off its end at x = 0.5 and over the cup.
                go->transform()->SetPosition({-1.2f + jitter(random), 3.0f});
                auto* rb = go->AddComponent<Rigidbody2D>();
                rb->SetUseAutoMass(true);
                // Zero matches the default angular damping of b2BodyDef, which the raw variant
                // leaves untouched.
                rb->SetAngularDrag(0);
                rb->SetVelocity({0, -1.5f});
                auto* circle = go->AddComponent<CircleCollider2D>();
                circle->SetRadius(Pour300::radius);
                circle->SetDensity(1);
                circle->SetSharedMaterial(material);
                drops.push_back(go->transform());
            }
            const auto start = Clock::now();
            world.FixedStep(Pour300::dt);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            runSeconds += seconds;
            times.Add(step, seconds * 1e6);
        }
        inCup = static_cast<int>(std::count_if(drops.begin(), drops.end(), [](Transform* t) { return Pour300::InCup(t->Position()); }));
        // UseManualTime makes the framework report this value instead of its own clock, so it has
        // to be set in every iteration.
        state.SetIterationTime(runSeconds);
    }
    Report(state, times, inCup);
}
BENCHMARK(BM_Pour300)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The body keeps b2BodyDef's default type, static. SetAsBox wants half extents, hence the halving:
// the 3.0 x 0.1 floor becomes 1.5 and 0.05. CreateFixture clones the shape, so the local one may
// go out of scope.
b2Body* RawBox(b2World& world, b2Vec2 center, b2Vec2 size, float radians) {
    b2BodyDef def;
    def.position = center;
    def.angle = radians;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(size.x / 2, size.y / 2);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = 0.1f;
    fd.restitution = 0.1f;
    body->CreateFixture(&fd);
    return body;
}

// Repeats BM_Pour300 with the same sizes, friction, restitution, iteration counts and order of
// creation. A change to one scene has to be made in the other, or the difference in time no longer
// shows the engine's share.
void BM_Pour300RawBox2D(benchmark::State& state) {
    StepTimes times;
    int inCup = 0;
    for (auto _ : state) {
        b2World world({0, -9.8f});
        RawBox(world, {1.0f, -2.0f}, {3.0f, 0.1f}, 0);
        RawBox(world, {-0.5f, -0.75f}, {0.1f, 2.5f}, 0);
        RawBox(world, {2.5f, -0.75f}, {0.1f, 2.5f}, 0);
        RawBox(world, {Pour300::LineCenter().x, Pour300::LineCenter().y}, {Pour300::LineLength(), 0.04f}, Pour300::LineRadians());
        std::mt19937 random(Pour300::seed);
        std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
        std::vector<b2Body*> drops;
        // One shape and one fixture definition serve all 300 particles, since Box2D copies them at
        // each CreateFixture. Density 1 gives each circle a mass of pi x 0.06 squared, about
        // 0.0113.
        b2CircleShape circle;
        circle.m_radius = Pour300::radius;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 1;
        fd.friction = 0.1f;
        fd.restitution = 0.1f;
        double runSeconds = 0;
        for (int step = 1; step <= Pour300::totalSteps; ++step) {
            if (static_cast<int>(drops.size()) < Pour300::particles) {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                def.position = {-1.2f + jitter(random), 3.0f};
                def.linearVelocity = {0, -1.5f};
                b2Body* body = world.CreateBody(&def);
                body->CreateFixture(&fd);
                drops.push_back(body);
            }
            const auto start = Clock::now();
            world.Step(Pour300::dt, 8, 3);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            runSeconds += seconds;
            times.Add(step, seconds * 1e6);
        }
        inCup = static_cast<int>(std::count_if(drops.begin(), drops.end(), [](b2Body* b) {
            return Pour300::InCup({b->GetPosition().x, b->GetPosition().y});
        }));
        state.SetIterationTime(runSeconds);
    }
    Report(state, times, inCup);
}
BENCHMARK(BM_Pour300RawBox2D)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The engine's world and a bare twin of it, stepped in turn.
class TwinWorlds {
public:
    // The bare world's gravity is fixed here and must equal the one set through SettingsScope in
    // the benchmark, or the two worlds part at once.
    explicit TwinWorlds(Scene& s) : scene(s), bare({0, -9.8f}) {}

    // The engine's newest body (Box2D keeps the newest first) gets its bare twin.
    void TwinNewestBody() {
        // Call this right after each body appears and before the next one or any step. A later
        // call would copy another body or a state that has already moved on.
        const b2Body* from = PhysicsWorld::For(scene).Native()->GetBodyList();
        b2BodyDef def;
        def.type = from->GetType();
        def.position = from->GetPosition();
        def.angle = from->GetAngle();
        def.linearVelocity = from->GetLinearVelocity();
        def.angularVelocity = from->GetAngularVelocity();
        def.linearDamping = from->GetLinearDamping();
        def.angularDamping = from->GetAngularDamping();
        def.gravityScale = from->GetGravityScale();
        def.fixedRotation = from->IsFixedRotation();
        def.bullet = from->IsBullet();
        def.allowSleep = from->IsSleepingAllowed();
        def.awake = from->IsAwake();
        b2Body* to = bare.CreateBody(&def);
        // Each body here has a single fixture, so the list's newest-first order does not matter.
        // The engine's shape is passed directly, and the twin gets its own clone of it.
        for (const b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            to->CreateFixture(&fd);
        }
        b2MassData mass;
        from->GetMassData(&mass);
        // Creating the fixture has already derived a mass from its density. Copying the engine's
        // mass data over it keeps mass, centre and inertia equal even where the engine set them
        // another way.
        if (def.type == b2_dynamicBody) to->SetMassData(&mass);
        // Both pointers are borrowed from their worlds, so no twinned body may be destroyed while
        // Identical() is still used.
        twins.push_back({from, to});
    }

    // True while every body of the two worlds stands at the same place, to the bit.
    bool Identical() const {
        // Exact comparison is intended: contacts amplify even a last-bit difference, so a
        // tolerance would only report the split later.
        return std::all_of(twins.begin(), twins.end(), [](const Twin& t) {
            return t.engine->GetPosition().x == t.bare->GetPosition().x && t.engine->GetPosition().y == t.bare->GetPosition().y &&
                   t.engine->GetAngle() == t.bare->GetAngle();
        });
    }

    b2World& Bare() { return bare; }

private:
    struct Twin {
        const b2Body* engine;
        b2Body* bare;
    };
    Scene& scene;
    b2World bare;
    std::vector<Twin> twins;
};

// An object made switched off, given its parts and switched on: one body, one fixture
// each, as templates make them (no fixture remade per field set).
GameObject* BuiltInactive(Scene& scene, const char* name, Vector2 at, float degrees) {
    GameObject* go = scene.CreateGameObject(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    go->transform()->SetRotation2D(degrees);
    return go;
}

void BM_Pour300EngineVsBox2D(benchmark::State& state) {
    SettingsScope settings({0, -9.8f}, 8, 3);
    StepTimes engineTimes, bareTimes;
    int inCup = 0, divergedAt = 0;
    for (auto _ : state) {
        Scene scene;
        // Declared after the scene it refers to, and so destroyed before it.
        TwinWorlds twins(scene);
        auto material = PhysicsMaterial2D::Make(0.1f, 0.1f);
        auto box = [&](Vector2 center, Vector2 size, float degrees) {
            GameObject* go = BuiltInactive(scene, "Obstacle", center, degrees);
            auto* collider = go->AddComponent<BoxCollider2D>();
            collider->SetSize(size);
            collider->SetSharedMaterial(material);
            // Switching on comes after size and material are set, and twinning after that, so the
            // copy sees the finished body while it is still the newest.
            go->SetActive(true);
            twins.TwinNewestBody();
        };
        box({1.0f, -2.0f}, {3.0f, 0.1f}, 0);
        box({-0.5f, -0.75f}, {0.1f, 2.5f}, 0);
        box({2.5f, -0.75f}, {0.1f, 2.5f}, 0);
        box(Pour300::LineCenter(), {Pour300::LineLength(), 0.04f}, Pour300::LineRadians() * Rad2Deg);
        PhysicsWorld& world = PhysicsWorld::For(scene);
        std::mt19937 random(Pour300::seed);
        std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
        std::vector<Transform*> drops;
        double runSeconds = 0;
        divergedAt = 0;
        for (int step = 1; step <= Pour300::totalSteps; ++step) {
            if (static_cast<int>(drops.size()) < Pour300::particles) {
                GameObject* go = BuiltInactive(scene, "FlowObj(Clone)", {-1.2f + jitter(random), 3.0f}, 0);
                auto* rb = go->AddComponent<Rigidbody2D>();
                rb->SetUseAutoMass(true);
                rb->SetAngularDrag(0);
                rb->SetVelocity({0, -1.5f});
                auto* circle = go->AddComponent<CircleCollider2D>();
                circle->SetRadius(Pour300::radius);
                circle->SetDensity(1);
                circle->SetSharedMaterial(material);
                go->SetActive(true);
                twins.TwinNewestBody();
                drops.push_back(go->transform());
            }
            // Each goes first every other step, so neither always meets the other's cache.
            auto timeEngine = [&] {
                const auto start = Clock::now();
                world.FixedStep(Pour300::dt);
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                // Only the engine's time enters runSeconds, so the benchmark's main figure is the
                // engine's alone. The bare world's time appears only in the counters.
                runSeconds += seconds;
                engineTimes.Add(step, seconds * 1e6);
            };
            auto timeBare = [&] {
                const auto start = Clock::now();
                twins.Bare().Step(Pour300::dt, 8, 3);
                bareTimes.Add(step, std::chrono::duration<double>(Clock::now() - start).count() * 1e6);
            };
            if (step % 2) {
                timeEngine();
                timeBare();
            } else {
                timeBare();
                timeEngine();
            }
            // Checked once both worlds have taken the step, outside both timers. Only the first
            // differing step is kept, and the value starts again at 0 in each iteration.
            if (divergedAt == 0 && !twins.Identical()) divergedAt = step;
        }
        inCup = static_cast<int>(std::count_if(drops.begin(), drops.end(), [](Transform* t) { return Pour300::InCup(t->Position()); }));
        state.SetIterationTime(runSeconds);
    }
    // Weights each phase by its number of steps in a run, leaving out steps 301 to 600. With
    // engine means of 40 and 100 us against 20 and 80, the sums are 72000 and 54000 and the ratio
    // is 1.33; averaging the two phase ratios would give 1.63.
    const double engineAll = Mean(engineTimes.pouring) * 300 + Mean(engineTimes.settled) * 600;
    const double bareAll = Mean(bareTimes.pouring) * 300 + Mean(bareTimes.settled) * 600;
    state.counters["engine_pour_mean_us"] = Mean(engineTimes.pouring);
    state.counters["engine_pour_median_us"] = Median(engineTimes.pouring);
    state.counters["engine_settled_mean_us"] = Mean(engineTimes.settled);
    state.counters["engine_settled_median_us"] = Median(engineTimes.settled);
    state.counters["bare_pour_mean_us"] = Mean(bareTimes.pouring);
    state.counters["bare_pour_median_us"] = Median(bareTimes.pouring);
    state.counters["bare_settled_mean_us"] = Mean(bareTimes.settled);
    state.counters["bare_settled_median_us"] = Median(bareTimes.settled);
    state.counters["ratio_pour"] = Mean(engineTimes.pouring) / Mean(bareTimes.pouring);
    state.counters["ratio_settled"] = Mean(engineTimes.settled) / Mean(bareTimes.settled);
    state.counters["ratio_all"] = engineAll / bareAll;
    state.counters["in_cup"] = inCup;
    state.counters["diverged_at_step"] = divergedAt;  // 0: the same trajectory all the way
}
BENCHMARK(BM_Pour300EngineVsBox2D)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

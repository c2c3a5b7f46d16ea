// Shared by the physics tests: a scene stepped one physics step per frame, physics
// settings restored after each test, helpers to build bodies, a component that writes
// down every contact callback it receives, and a check that no contact pair record left
// the states the world names.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/SceneFixture.h"

namespace PhysicsTests {

using namespace Engine;

// Every callback as a line ("TriggerEnter area", "CollisionExit Ground"), kept outside
// the component so it can be read after its object is destroyed.
using EventLog = std::shared_ptr<std::vector<std::string>>;

class ContactLog : public Component {
public:
    EventLog log = std::make_shared<std::vector<std::string>>();
    std::vector<Collision2D> enters;  // copies of what OnCollisionEnter2D received
    std::vector<Collision2D> exits;
    std::function<void(Collider2D*)> onTriggerEnter, onTriggerExit;
    std::function<void(const Collision2D&)> onCollisionEnter, onCollisionExit;

    void OnTriggerEnter2D(Collider2D* other) override {
        log->push_back("TriggerEnter " + other->Name());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit2D(Collider2D* other) override {
        log->push_back("TriggerExit " + other->Name());
        if (onTriggerExit) onTriggerExit(other);
    }
    void OnCollisionEnter2D(const Collision2D& c) override {
        log->push_back("CollisionEnter " + c.collider->Name());
        enters.push_back(c);
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        log->push_back("CollisionExit " + c.collider->Name());
        exits.push_back(c);
        if (onCollisionExit) onCollisionExit(c);
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : *log) n += l == line ? 1 : 0;
        return n;
    }
};

class PhysicsTest : public TestSupport::SceneFixture {
protected:
    static constexpr float kStep = 0.02f;

    PhysicsTest() {
        gravity = Physics2D::Gravity();
        for (int i = 0; i < 32; ++i) masks[static_cast<std::size_t>(i)] = Physics2D::GetLayerCollisionMask(i);
        hitTriggers = Physics2D::QueriesHitTriggers();
        startInColliders = Physics2D::QueriesStartInColliders();
        for (int i = 0; i < 32; ++i) names[static_cast<std::size_t>(i)] = LayerMask::LayerToName(i);
        Physics2D::SetGravity({0, -9.81f});
    }
    ~PhysicsTest() override {
        scene.UnloadAll(false);  // colliders leave while the settings are still the test's
        // Every physics test also walks contact pair records through their states: none may
        // be left in a state the world's table does not name.
        for (const std::string& line : physicsLog.Lines()) {
            EXPECT_EQ(line.find("is in no legal state"), std::string::npos) << line;
        }
        Physics2D::SetGravity(gravity);
        for (int i = 0; i < 32; ++i) Physics2D::SetLayerCollisionMask(i, masks[static_cast<std::size_t>(i)]);
        Physics2D::SetQueriesHitTriggers(hitTriggers);
        Physics2D::SetQueriesStartInColliders(startInColliders);
        for (int i = 0; i < 32; ++i) LayerMask::SetLayerName(i, names[static_cast<std::size_t>(i)]);
    }

    // One frame of exactly one physics step.
    void Steps(int count) { StepFrames(count, kStep); }

    GameObject* Make(const std::string& name, Vector2 at, Transform* parent = nullptr) {
        GameObject* go = scene.CreateGameObject(name, parent);
        if (parent) {
            go->transform()->SetLocalPosition(at);
        } else {
            go->transform()->SetPosition(at);
        }
        return go;
    }
    BoxCollider2D* StaticBox(const std::string& name, Vector2 at, Vector2 size, bool trigger = false) {
        auto* box = Make(name, at)->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    Rigidbody2D* DynamicBox(const std::string& name, Vector2 at, Vector2 size = {1, 1}) {
        GameObject* go = Make(name, at);
        auto* rb = go->AddComponent<Rigidbody2D>();
        go->AddComponent<BoxCollider2D>()->SetSize(size);
        return rb;
    }
    Rigidbody2D* DynamicCircle(const std::string& name, Vector2 at, float radius = 0.1f) {
        GameObject* go = Make(name, at);
        auto* rb = go->AddComponent<Rigidbody2D>();
        go->AddComponent<CircleCollider2D>()->SetRadius(radius);
        return rb;
    }
    PhysicsWorld& World() { return PhysicsWorld::For(scene); }

    TestSupport::LogCatcher physicsLog;

private:
    Vector2 gravity;
    std::array<int, 32> masks{};
    std::array<std::string, 32> names;
    bool hitTriggers = true, startInColliders = true;
};

}  // namespace PhysicsTests

// Shared by the drawing and liquid tests: a 720x1280 screen with a main camera at the
// origin (orthographic size 5, so 128 pixels per unit), the shipped resource root, the
// game's random engine seeded, a recorder of the events the liquid code publishes, a
// finger that draws in level coordinates, and small builders for walls and cups.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/data/CommonTools.h"
#include "game/level/LevelHooks.h"
#include "game/level/ObsCup.h"
#include "game/liquid/LiquidHooks.h"
#include "support/SceneFixture.h"

namespace LiquidTests {

struct Published {
    std::string name;
    Game::EventData data;
    float time;
};

// Listens to the events of the drawing and liquid code while it lives.
class EventRecorder {
public:
    EventRecorder() {
        for (std::string_view name : Names()) {
            Game::EventDispatcher::Instance().AddListenerTrigger(name, Handler(name));
        }
    }
    ~EventRecorder() {
        for (std::string_view name : Names()) {
            Game::EventDispatcher::Instance().RemoveListenerTrigger(name, Handler(name));
        }
    }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    std::vector<Published> events;

    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& e : events) n += e.name == name ? 1 : 0;
        return n;
    }
    std::vector<Published> Of(std::string_view name) const {
        std::vector<Published> found;
        for (const auto& e : events) {
            if (e.name == name) found.push_back(e);
        }
        return found;
    }
    // The states asked for with "Event_RefreshGameState", in order.
    std::vector<Game::GameState> States() const {
        std::vector<Game::GameState> states;
        for (const auto& e : Of(Game::EventNameList::Event_RefreshGameState)) states.push_back(e.data.Get<Game::GameState>());
        return states;
    }
    void Clear() { events.clear(); }

private:
    static std::vector<std::string_view> Names() {
        using N = Game::EventNameList;
        return {N::Event_RefreshGameState, N::Event_OnDrawingLine, N::Event_StartTouch, N::Event_TouchPosition,
                N::Event_EndTouch,         N::Event_RotatePaint};
    }
    Game::EventHandler Handler(std::string_view name) {
        return Game::EventHandler(this, std::string(name), [this, n = std::string(name)](const Game::EventData& data) {
            events.push_back({n, data, Engine::Time::time});
        });
    }
};

class LiquidFixture : public TestSupport::SceneFixture {
protected:
    static constexpr float Dt = 1.0f / 60.0f;

    LiquidFixture()
        : previousRoot(Engine::Resources::Root()), savedWidth(Engine::Screen::width), savedHeight(Engine::Screen::height) {
        Engine::Screen::width = 720;
        Engine::Screen::height = 1280;
        Engine::Input::Reset();
        Engine::Input::SetScreenSize(720, 1280);
        Game::CommonTools::SeedRandom(20240611u);
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Engine::GameObject* cameraObject = scene.CreateGameObject("GameCamera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<Engine::Camera>();
        camera->orthographicSize = 5;
    }
    ~LiquidFixture() override {
        Engine::Input::Reset();
        Engine::Resources::SetRoot(previousRoot);
        Engine::Screen::width = savedWidth;
        Engine::Screen::height = savedHeight;
    }

    // One frame: input phases age, then the scene steps.
    void Frame() {
        Engine::Input::BeginFrame();
        scene.Step(Dt);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Frames until `seconds` of game time have passed.
    void Seconds(float seconds) {
        const float until = Engine::Time::time + seconds;
        while (Engine::Time::time < until) Frame();
    }

    Engine::GameObject* Wall(std::string name, Engine::Vector2 center, Engine::Vector2 size, std::string tag = "Untagged") {
        Engine::GameObject* go = scene.CreateGameObject(std::move(name));
        go->SetTag(std::move(tag));
        go->transform()->SetPosition(center);
        go->AddComponent<Engine::BoxCollider2D>()->SetSize(size);
        return go;
    }

    // A cup of three boxes with its rim "top" and its counting zone "area" (both triggers).
    Game::ObsCup* Cup(Engine::Vector2 center, int succeedNum, float width = 1.2f, float height = 1.0f) {
        Engine::GameObject* go = scene.CreateGameObject("Cup");
        go->transform()->SetPosition(center);
        auto* cup = go->AddComponent<Game::ObsCup>();
        cup->succeedNum = succeedNum;
        auto part = [&](const char* name, Engine::Vector2 local, Engine::Vector2 size, bool trigger) {
            Engine::GameObject* child = scene.CreateGameObject(name, go->transform());
            child->transform()->SetLocalPosition(local);
            auto* box = child->AddComponent<Engine::BoxCollider2D>();
            box->SetSize(size);
            box->SetIsTrigger(trigger);
            return box;
        };
        part("floor", {0, -height * 0.5f}, {width, 0.1f}, false);
        part("wallLeft", {-width * 0.5f, 0}, {0.1f, height}, false);
        part("wallRight", {width * 0.5f, 0}, {0.1f, height}, false);
        part("top", {0, height * 0.5f}, {width, 0.05f}, true);
        part("area", {0, 0}, {width - 0.2f, height - 0.2f}, true);
        return cup;
    }
    static Engine::Collider2D* AreaOf(Game::ObsCup* cup) {
        return cup->transform()->Find("area")->gameObject()->GetComponent<Engine::Collider2D>();
    }

    Engine::Camera* camera = nullptr;

private:
    std::filesystem::path previousRoot;
    int savedWidth, savedHeight;
};

}  // namespace LiquidTests

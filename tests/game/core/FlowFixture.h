// Shared by the flow-controller and play-view tests: the game's own pieces in a fresh
// scene, on the shipped resource root (tables, maps, hint files, view templates) and a
// fresh preference store: game camera, root canvas with the view manager, data modules,
// map loader, line drawer, emitter and flow controller, with the start-up wiring
// installed. A 720x1280 screen, 60 frames a second, a finger that draws in level
// coordinates, and a recorder of the states asked for. Like every test, each runs in a
// fresh game context (tests/support/GameContextPerTest.cpp).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/Camera.h"
#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/FlowStartup.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameControl.h"
#include "game/core/GameManager.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"
#include "game/data/ResourceManager.h"
#include "game/level/LevelHooks.h"
#include "game/level/MapControl.h"
#include "game/liquid/DrawLineManager.h"
#include "game/liquid/FlowObjectGenerator.h"
#include "game/liquid/LiquidHooks.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/PlayView.h"
#include "game/ui/UIManager.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace FlowTests {

// The states asked for with "Event_RefreshGameState", in order, while it lives.
class StateRecorder {
public:
    StateRecorder() {
        Game::EventDispatcher::Instance().AddListenerTrigger(Game::EventNameList::Event_RefreshGameState, Handler());
    }
    ~StateRecorder() {
        Game::EventDispatcher::Instance().RemoveListenerTrigger(Game::EventNameList::Event_RefreshGameState, Handler());
    }
    StateRecorder(const StateRecorder&) = delete;
    StateRecorder& operator=(const StateRecorder&) = delete;

    std::vector<Game::GameState> states;
    int Count(Game::GameState state) const {
        int n = 0;
        for (Game::GameState s : states) n += s == state ? 1 : 0;
        return n;
    }

private:
    Game::EventHandler Handler() {
        return Game::EventHandler(this, "states", [this](const Game::EventData& data) {
            states.push_back(data.Get<Game::GameState>());
        });
    }
};

class FlowFixture : public TestSupport::SceneFixture {
protected:
    static constexpr float Dt = 1.0f / 60.0f;

    FlowFixture() : previousRoot(Engine::Resources::Root()) {
        Engine::Log::SetEchoToStderr(false);
        Engine::Screen::width = 720;
        Engine::Screen::height = 1280;
        Engine::Input::Reset();
        Engine::Input::SetScreenSize(720, 1280);
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        EXPECT_TRUE(Engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite"));
        Game::CommonTools::SeedRandom(20240611u);
    }
    ~FlowFixture() override {
        scene.UnloadAll(false);
        Engine::JavaBridge::Set(nullptr);  // a test may have recorded the Java side
        Engine::Input::Reset();
        Engine::PlayerPrefs::Close();
        Engine::Resources::SetRoot(previousRoot);
        Engine::Log::SetEchoToStderr(true);
    }

    // The game's pieces as the game scene has them; `controller` false leaves the flow
    // controller out (views on their own).
    void Build(bool controller = true) {
        Engine::GameObject* cameraObject = scene.CreateGameObject("GameCamera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<Engine::Camera>();
        camera->orthographicSize = 5;
        Game::UIManager::CreateRootCanvas(scene);
        Game::InstallFlowStartup();
        Game::DataModuleManager::Instance().RegisterDataModule();
        ui = scene.CreateGameObject("UIManager")->AddComponent<Game::UIManager>();
        scene.CreateGameObject("MapControl")->AddComponent<Game::MapControl>();
        drawer = scene.CreateGameObject("DrawLineManager")->AddComponent<Game::DrawLineManager>();
        generator = scene.CreateGameObject("FlowObjectGenerator")->AddComponent<Game::FlowObjectGenerator>();
        if (controller) {
            maskObj = scene.CreateGameObject("maskObj");
            control = scene.CreateGameObject("GameControl")->AddComponent<Game::GameControl>();
            control->maskObj = maskObj;
        }
        Frame();  // every Start has run
    }

    std::shared_ptr<Game::LevelDataModule> Levels() const {
        return Game::DataModuleManager::Instance().GetDataModule<Game::LevelDataModule>();
    }
    Game::PlayView* View() const { return Game::MediatorMgr::Instance().GetMediator<Game::PlayView>("PlayView"); }

    // One frame: input phases age, then the scene steps.
    void Frame() {
        Engine::Input::BeginFrame();
        scene.Step(Dt);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    void Seconds(float seconds) {
        const float until = Engine::Time::time + seconds;
        while (Engine::Time::time < until) Frame();
    }

    // Selects the level, asks for Load and waits for the whole fade (which swallows
    // touches): the level has started and can be drawn on.
    void OpenLevel(int level) {
        Levels()->SetNowSelectLevel(level);
        Game::EventDispatcher::Instance().InvokeTrigger(Game::EventNameList::Event_RefreshGameState, Game::GameState::Load);
        Seconds(0.85f);
        ASSERT_EQ(control->GameSte(), Game::GameState::Start);
    }

    // The screen point of the finger that draws at this level point.
    Engine::Vector2 RawFor(Engine::Vector2 level) const {
        const Engine::Vector3 pixels = camera->WorldToScreenPoint({level.x, level.y, 0});
        return {pixels.x, pixels.y - drawer->OffsetTouchPos().y};
    }
    // A stroke through these level points, one frame per point.
    void Stroke(const std::vector<Engine::Vector2>& points) {
        Engine::Vector2 finger = RawFor(points.front());
        Engine::Input::BeginFrame();
        Engine::Input::SimulateMouse(Engine::PointerAction::Down, finger);
        scene.Step(Dt);
        for (std::size_t i = 1; i < points.size(); ++i) {
            finger = RawFor(points[i]);
            Engine::Input::BeginFrame();
            Engine::Input::SimulateMouse(Engine::PointerAction::Move, finger);
            scene.Step(Dt);
        }
        Engine::Input::BeginFrame();
        Engine::Input::SimulateMouse(Engine::PointerAction::Up, finger);
        scene.Step(Dt);
        Frame();
    }
    // A straight horizontal stroke: the finger touches down at `from` and moves
    // `length` level units to the right in steps of 0.25. The touch-down point is not
    // part of the line, so the line is 0.25 shorter than the finger's way.
    void StraightStroke(Engine::Vector2 from, float length) {
        std::vector<Engine::Vector2> points{from};
        const int steps = static_cast<int>(length / 0.25f + 0.5f);
        for (int i = 1; i <= steps; ++i) points.push_back({from.x + length * static_cast<float>(i) / steps, from.y});
        Stroke(points);
    }

    void Publish(std::string_view name, const Game::EventData& data = {}) {
        Game::EventDispatcher::Instance().InvokeTrigger(name, data);
    }

    TempDir dir{"inkbloom-flow"};
    Engine::Camera* camera = nullptr;
    Game::UIManager* ui = nullptr;
    Game::DrawLineManager* drawer = nullptr;
    Game::FlowObjectGenerator* generator = nullptr;
    Game::GameControl* control = nullptr;
    Engine::GameObject* maskObj = nullptr;

private:
    std::filesystem::path previousRoot;
};

}  // namespace FlowTests

/*
 * Checks how the game fits itself to a screen's shape and in which order it starts, by comparing
 * the layout, cameras and start-up steps with hand-worked values. The plain tests call static
 * functions directly. Those on the scene fixture first put recording lambdas into the start-up
 * steps or build a canvas and cameras, then add the app component and step frames. The screen size
 * is shared static state, so it is set before the component is added and put back after each such
 * test.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/input/Input.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameContext.h"
#include "support/SceneFixture.h"

using namespace Game;

namespace {

TEST(Adaptation, TallScreensRaiseReferenceHeightAndCameraSize) {
    struct Case {
        int w, h;
        float height, ortho;
    };
    // The growth follows how far width / height falls below 0.5625, as a share of the distance to
    // 9:22. For 1080x2400 that is (0.5625 - 0.45) / 0.15340909 = 0.7333, giving a height of 1920 +
    // 480 * 0.7333 = 2272 and a camera size of 5 + 1.8 * 0.7333 = 6.32.
    const Case cases[] = {
        {720, 1280, 1920.0f, 5.0f},       // exactly 9:16: unchanged
        {1080, 1920, 1920.0f, 5.0f},
        {1440, 2000, 1920.0f, 5.0f},      // wider than 9:16: unchanged
        {1080, 2340, 2235.90f, 6.1846f},
        {1080, 2400, 2272.0f, 6.32f},
        {1080, 2640, 2400.0f, 6.8f},      // 9:22
        {1080, 3240, 2637.04f, 7.6889f},  // narrower still: no clamp
    };
    for (const auto& c : cases) {
        const ContextScope run;  // each screen is a start of its own
        GameApp::AdaptScreen(c.w, c.h);
        EXPECT_FLOAT_EQ(GameApp::referenceResolution().x, 800.0f) << c.w << "x" << c.h;
        EXPECT_NEAR(GameApp::referenceResolution().y, c.height, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(GameApp::orthographicSize(), c.ortho, 0.0001f) << c.w << "x" << c.h;
    }
}

class Startup : public TestSupport::SceneFixture {
protected:
    void TearDown() override {
        Engine::Screen::width = 720;
        Engine::Screen::height = 1280;
    }
};

TEST_F(Startup, CreationStepsRunInOrderAndRemoteSettingsWaitOneFrame) {
    std::vector<std::string> order;
    auto& steps = GameApp::Steps();
    // The steps must be in place before the component is added, because the first three run inside
    // AddComponent, before any frame.
    steps.logStartEvents = [&] { order.push_back("analytics"); };
    // Recording the reference height here proves that the screen was adapted before the data
    // modules registered: 2272 belongs to 1080x2400, while the unadapted layout would give 1920.
    steps.registerDataModules = [&] { order.push_back("data:" + std::to_string(static_cast<int>(GameApp::referenceResolution().y))); };
    steps.registerViewTypes = [&] { order.push_back("views"); };
    steps.startRemoteSettings = [&] { order.push_back("www@" + std::to_string(Engine::Time::frameCount)); };
    Engine::Screen::width = 1080;
    Engine::Screen::height = 2400;

    Engine::GameObject::Create("GameApp")->AddComponent<GameApp>();
    EXPECT_EQ(order, (std::vector<std::string>{"analytics", "data:2272", "views"}));
    StepFrames(1);
    EXPECT_EQ(order.size(), 3u) << "the fetch starts one frame after the first";
    StepFrames(1);
    EXPECT_EQ(order.back(), "www@2");
    // Further frames must not start the fetch again, so the list stays at four entries.
    StepFrames(3);
    EXPECT_EQ(order.size(), 4u);
}

TEST(Pacing, RemoteTablesMustKeepOneMoreIntervalThanThresholds) {
    // Three thresholds need four intervals, so this pair is refused and the built-in points stay.
    // One threshold with two intervals fits and replaces them.
    EXPECT_FALSE(GameConfigs::ReplacePacing({5, 10, 20}, {1, 3}));
    EXPECT_EQ(GameConfigs::GameLevelPoints(), (std::vector<int>{5, 10}));
    EXPECT_TRUE(GameConfigs::ReplacePacing({3}, {1, 2}));
    EXPECT_EQ(GameConfigs::GameTimesInteral(), (std::vector<int>{1, 2}));
}

}  // namespace

namespace {
#ifndef NDEBUG
TEST_F(Startup, DebugKeyDOpensTheWheelInDebugBuilds) {
    int opened = 0;
    GameApp::Steps().openDebugWheel = [&] { ++opened; };
    Engine::GameObject::Create("GameApp")->AddComponent<GameApp>();
    StepFrames(1);
    // Input ages before the key goes down, so the press is still new when the scene steps.
    Engine::Input::BeginFrame();
    Engine::Input::SimulateKey(Engine::KeyCode::D, true);
    StepFrames(1);
    EXPECT_EQ(opened, 1);
    Engine::Input::BeginFrame();  // held: no new press
    StepFrames(1);
    EXPECT_EQ(opened, 1);
    Engine::Input::SimulateKey(Engine::KeyCode::D, false);
    Engine::Input::Reset();
}
#endif
}  // namespace

namespace {

// A resized window: the screen's new size reaches the layout, the canvas scaler and the
// game camera next frame, as a start on that screen would have them; the menu pour's
// camera keeps its own size.
TEST_F(Startup, AResizedScreenAdaptsTheLayoutCanvasAndCameraAgain) {
    Engine::Screen::width = 720;
    Engine::Screen::height = 1280;
    Engine::GameObject* canvas = Engine::GameObject::Create("Canvas", nullptr, std::make_unique<Engine::RectTransform>());
    auto* scaler = canvas->AddComponent<Engine::CanvasScaler>();
    auto* game = Engine::GameObject::Create("GameCamera")->AddComponent<Engine::Camera>();
    auto* menu = Engine::GameObject::Create("CoffeeAniCamera")->AddComponent<Engine::Camera>();
    menu->orthographicSize = 1;
    Engine::GameObject::Create("GameApp")->AddComponent<GameApp>();
    // The test built this canvas and camera itself, so it gives them their starting layout by
    // hand. Only the later resize is left to the app.
    scaler->referenceResolution = GameApp::referenceResolution();
    game->orthographicSize = GameApp::orthographicSize();
    StepFrames(1);
    EXPECT_EQ(scaler->referenceResolution, Engine::Vector2(800, 1920));

    Engine::Screen::width = 500;  // what the window's size-changed event leaves
    Engine::Screen::height = 1000;
    StepFrames(1);
    // Here a is 0.0625 / 0.15340909, about 0.407, so the height becomes about 2115.6 and the
    // camera size about 5.73.
    const float a = (0.5625f - 0.5f) / 0.15340909f;
    EXPECT_NEAR(GameApp::referenceResolution().y, 1920 + 480 * a, 0.01f);
    EXPECT_EQ(scaler->referenceResolution, GameApp::referenceResolution());
    EXPECT_NEAR(game->orthographicSize, 5 + 1.8f * a, 0.001f);
    EXPECT_EQ(menu->orthographicSize, 1);

    Engine::Screen::width = 720;  // and back
    Engine::Screen::height = 1280;
    StepFrames(1);
    EXPECT_EQ(scaler->referenceResolution, Engine::Vector2(800, 1920)) << "adapted from the built-in layout, not the last one";
    EXPECT_EQ(game->orthographicSize, 5);
}

}  // namespace

#include "game/core/GameApp.h"

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/input/Input.h"
#include "game/core/GameContext.h"

namespace Game {
namespace {
void RunStep(const std::function<void()>& step, const char* what) {
    if (step) {
        step();
    } else {
        Engine::Log::Info(std::string("GameApp: ") + what + " is not part of this build yet");
    }
}
}  // namespace

INKBLOOM_REGISTER_COMPONENT(GameApp, nullptr);

bool GameApp::DebugKeyDown() { return Engine::Input::GetKeyDown(Engine::KeyCode::D); }

GameApp::StartupSteps& GameApp::Steps() { return GameContext::Current().startupSteps; }

Engine::Vector2 GameApp::referenceResolution() { return GameContext::Current().layout.referenceResolution; }
float GameApp::orthographicSize() { return GameContext::Current().layout.orthographicSize; }

void GameApp::AdaptScreen(int width, int height) {
    if (width <= 0 || height <= 0) return;  // no screen yet: keep the reference layout
    // Always from the built-in layout, so adapting again (a resized window) gives what a
    // start on that screen gives.
    Layout& layout = GameContext::Current().layout;
    layout = Layout{};
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (aspect >= 0.5625f) return;
    const float a = (0.5625f - aspect) / 0.15340909f;  // 9/16 - 9/22: a = 1 at 9:22
    layout.referenceResolution = {layout.referenceResolution.x, layout.referenceResolution.y + 480.0f * a};
    layout.orthographicSize = 5.0f + 1.8000002f * a;
}

void GameApp::FollowScreen(Engine::Scene& scene, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const Layout before = GameContext::Current().layout;
    AdaptScreen(width, height);
    const Layout& after = GameContext::Current().layout;
    // What took the adapted values takes the new ones: the root canvas's and the
    // loading screen's scalers, the game camera and its liquid camera. The menu pour's
    // cameras keep their own size.
    for (auto* scaler : scene.FindObjectsOfType<Engine::CanvasScaler>(true)) {
        if (scaler->referenceResolution == before.referenceResolution) scaler->referenceResolution = after.referenceResolution;
    }
    for (auto* camera : scene.FindObjectsOfType<Engine::Camera>(true)) {
        if (camera->orthographicSize == before.orthographicSize) camera->orthographicSize = after.orthographicSize;
    }
    Engine::Log::Info("GameApp: screen now " + std::to_string(width) + "x" + std::to_string(height) + ", layout adapted again");
}

void GameApp::ResetAdaptation() { GameContext::Current().layout = Layout{}; }

void GameApp::Awake() {
    RunStep(Steps().logStartEvents, "start analytics");
    AdaptScreen(Engine::Screen::width, Engine::Screen::height);
    adaptedWidth = Engine::Screen::width;
    adaptedHeight = Engine::Screen::height;
    RunStep(Steps().registerDataModules, "data module registration");
    RunStep(Steps().registerViewTypes, "view registration");
}

void GameApp::Start() { StartCoroutine(StartRemoteSettingsNextFrame()); }

Engine::Coroutine GameApp::StartRemoteSettingsNextFrame() {
    co_await Engine::NextFrame();
    RunStep(Steps().startRemoteSettings, "remote settings");
}

void GameApp::Update() {
    // A window the player resized: lay the game out for the new screen.
    if (Engine::Screen::width != adaptedWidth || Engine::Screen::height != adaptedHeight) {
        adaptedWidth = Engine::Screen::width;
        adaptedHeight = Engine::Screen::height;
        if (Engine::Scene* scene = gameObject()->GetScene()) FollowScreen(*scene, adaptedWidth, adaptedHeight);
    }
#ifndef NDEBUG
    if (Steps().openDebugWheel && DebugKeyDown()) Steps().openDebugWheel();
#endif
}

}  // namespace Game

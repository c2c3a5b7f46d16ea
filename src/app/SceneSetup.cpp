#include "app/SceneSetup.h"

#include "app/PhysicsDemo.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "game/core/GameApp.h"

namespace App {
namespace {

void BuildGame(Engine::Scene& scene) {
    Engine::GameObject* cameraObject = scene.CreateGameObject("GameCamera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->backgroundColor = Engine::Color(0.96f, 0.93f, 0.87f, 1.0f);  // the menu's warm paper
    camera->orthographicSize = Game::GameApp::orthographicSize;

    scene.CreateGameObject("GameApp")->AddComponent<Game::GameApp>();
}

}  // namespace

bool SetUpScene(Engine::Scene& scene, const Options& options, std::string& error) {
    if (options.demo == "physics") {
        PhysicsDemo::Build(scene);
        return true;
    }
    if (!options.demo.empty()) {
        error = "the " + options.demo + " demo is not part of this build yet";
        return false;
    }
    BuildGame(scene);
    return true;
}

}  // namespace App

/*
 * Repeats the view part of start-up for a single view, with the given scene active while it is
 * built.
 */
#include "game/ui/UiDemo.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/ui/UIManager.h"

namespace Game {

void BuildUiDemo(Engine::Scene& scene) {
    // Remembered before the switch, so that the caller's active scene can be put back at the end.
    Engine::Scene* previous = &Engine::Scene::Active();
    Engine::Scene::SetActive(&scene);
    // As at start-up: tall screens get a taller reference layout.
    GameApp::ResetAdaptation();
    GameApp::AdaptScreen(Engine::Screen::width, Engine::Screen::height);
    UIManager::CreateRootCanvas(scene);
    UIManager* manager = UIManager::Instance();
    manager->RegisterType();
    manager->AddType("SampleView", "SampleView");
    // A failed open is only logged: the canvas stays and the active scene is still restored.
    if (!manager->OpenUI("SampleView", GameConfigs::ResourcesPath_UI)) Engine::Log::Error("UI demo: the sample view did not open");
    Engine::Scene::SetActive(previous == &scene ? &scene : previous);
}

}  // namespace Game

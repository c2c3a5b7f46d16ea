// The game's one scene, built in code: start-up (GameApp), the game camera, the root
// canvas with the view manager, the flow controller with the liquid plane, the map
// loader, the line drawer, the emitter, the sound player and the ad and analytics
// objects. Every subsystem's start-up wiring is installed before GameApp is created.
#pragma once

namespace Engine {
class Scene;
}

namespace Game {

// startLevel > 0 opens that level as soon as the scene runs (it becomes the selected
// level); otherwise the loading screen leads to the start menu.
void BuildGameScene(Engine::Scene& scene, int startLevel);

}  // namespace Game

// The game's one scene, built in code: start-up (GameApp), the game camera, the root
// canvas with the view manager, the flow controller with the liquid plane, the map
// loader, the line drawer, the emitter, the sound player and the ad and analytics
// objects. Every subsystem's start-up wiring is installed before GameApp is created.
#pragma once

namespace Engine {
class GameObject;
class Scene;
}  // namespace Engine

namespace Game {

class GameControl;
class LiquidCameraSupport;

// startLevel > 0 opens that level as soon as the scene runs (it becomes the selected
// level); otherwise the loading screen leads to the start menu.
void BuildGameScene(Engine::Scene& scene, int startLevel);

// The start menu's pour ("Prefabs/Menu/MainCoffeeAni") with its camera and liquid,
// handed to the flow controller and hidden until the start menu shows it. The camera is
// switched off: the start view draws it inside its "MenuPour" area ("picMenuPour"), over
// the menu's sky. The water's outline follows `gameLiquid` when given. Null (with an
// error) when the template has no MainCoffeeAni.
Engine::GameObject* CreateMenuPour(Engine::Scene& scene, GameControl& control, const LiquidCameraSupport* gameLiquid);

}  // namespace Game

// Wiring of the promotion entry into the game: the start menu and the score view move
// the entry's container in and out, and the level data's highest passed level reaches
// the game-center screen's ranking. Install before the scene's GameApp is created.
#pragma once

namespace Engine {
class GameObject;
class Scene;
}  // namespace Engine

namespace Game {

void InstallPromotionStartup();

// The container ("Prefabs/UI/GameCenterContainer", parked off screen under the root
// canvas, with the entry that reads the remote configuration when it starts) and the
// desktop's stand-in of the game-center activity ("GameCenterActivity", kept over scene
// changes). Needs the root canvas. Returns the container's object, or nullptr (logged).
Engine::GameObject* CreatePromotionObjects(Engine::Scene& scene);

}  // namespace Game

// Wiring of the ads and analytics stack into the game's start-up.
#pragma once

namespace Engine {
class GameObject;
class Scene;
}  // namespace Engine

namespace Game {

// Installs GameApp's analytics step: "Game_Start" on the Flurry channel (and the
// switched-off second channel), then the click "Gamestart".
void InstallAdsStartup();
// The step itself.
void LogStartEvents();

// Creates the persistent objects of the stack in `scene`, in the order they depend on
// each other: the ad adapter "IronsourceSDK" (before the facade's first ad call), the
// facade "SDKManager", "FlurryTools", "LogEvent", "NSDKMessage" (the Java side's
// message target, which also delivers those messages each frame). Returns the facade's
// object.
Engine::GameObject* CreateAdsObjects(Engine::Scene& scene);

}  // namespace Game

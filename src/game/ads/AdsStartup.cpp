/*
 * Connects the ads and analytics code to the game's start-up and creates the scene objects it runs
 * on. InstallAdsStartup only stores LogStartEvents in GameApp's steps, so nothing is logged until
 * that step is called.
 */
#include "game/ads/AdsStartup.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/platform/JavaBridge.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/IronsourceSDK.h"
#include "game/ads/LogEvent.h"
#include "game/ads/NSDKMessage.h"
#include "game/ads/SDKManager.h"
#include "game/ads/TRKPoint.h"
#include "game/core/GameApp.h"

namespace Game {

void LogStartEvents() {
    SDKManager::LogByFlurry(BuryingPointList::Game_Start);
    SDKManager::LogByBranch(BuryingPointList::Game_Start);
    SDKManager::LogClickTRK(TRKPoint::GameStart);
}

void InstallAdsStartup() { GameApp::Steps().logStartEvents = LogStartEvents; }

Engine::GameObject* CreateAdsObjects(Engine::Scene& scene) {
    // Each object is marked to survive scene changes before its component is added, so the
    // component never sits on an object without that mark.
    auto persistent = [&scene](const char* name) {
        Engine::GameObject* object = scene.CreateGameObject(name);
        object->SetSurvivesSceneChange(true);
        return object;
    };
    persistent("IronsourceSDK")->AddComponent<IronsourceSDK>();
    Engine::GameObject* facade = persistent("SDKManager");
    facade->AddComponent<SDKManager>();
    persistent("FlurryTools")->AddComponent<FlurryTools>();
    persistent("LogEvent")->AddComponent<LogEvent>();
    // The Java side addresses its messages to this object, so its name must stay
    // NSDKMessage::ObjectName.
    Engine::GameObject* messages = persistent(NSDKMessage::ObjectName);
    messages->AddComponent<NSDKMessage>();
    messages->AddComponent<Engine::JavaMessagePump>();
    return facade;
}

}  // namespace Game

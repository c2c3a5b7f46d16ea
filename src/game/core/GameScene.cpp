#include "game/core/GameScene.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/platform/DesktopNotifications.h"
#include "game/ads/AdsStartup.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/FlowStartup.h"
#include "game/core/GameApp.h"
#include "game/core/GameControl.h"
#include "game/data/AssetsMgr.h"
#include "game/data/DataModuleManager.h"
#include "game/data/DataStartup.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlaySoundManager.h"
#include "game/level/MapControl.h"
#include "game/liquid/DrawLineManager.h"
#include "game/liquid/LiquidCameraSupport.h"
#include "game/liquid/FlowObjectGenerator.h"
#include "game/liquid/MainCoffeeAni.h"
#include "game/promotion/PromotionBarStartup.h"
#include "game/promotion/PromotionStartup.h"
#include "game/promotion/VideoPromotionStartup.h"
#include "game/services/GameServerTime.h"
#include "game/services/NotifMger.h"
#include "game/ui/BackKey.h"
#include "game/ui/LoadingView.h"
#include "game/ui/UIManager.h"
#include "game/ui/ViewStartup.h"
#include "game/ui/WorldCover.h"

namespace Game {
namespace {

constexpr const char* MenuPourTemplate = "Prefabs/Menu/MainCoffeeAni";
// World units above and below the menu cup's centre that its camera shows.
constexpr float MenuPourHalfHeight = 1.0f;

// Opens the selected level once the flow controller listens (it subscribes when it
// starts, in the scene's first frame), then removes itself.
class LevelStarter : public Engine::Component {
public:
    void Start() override { StartCoroutine(Begin()); }

private:
    Engine::Coroutine Begin() {
        co_await Engine::NextFrame();
        EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_RefreshGameState, GameState::Load);
        Engine::Destroy(gameObject());
    }
};

}  // namespace

// The start menu's pour: its cup and flower far to the side of the level area, its own
// camera, and a liquid camera and plane of its own. The camera is switched off: the
// start view's "picMenuPour" draws it inside the menu's cup area, over the menu's sky
// and under its buttons. Hidden until the start menu shows it.
Engine::GameObject* CreateMenuPour(Engine::Scene& scene, GameControl& control, const LiquidCameraSupport* gameLiquid) {
    Engine::GameObject* pour = Engine::Template::Instantiate(MenuPourTemplate);
    auto* ani = pour ? pour->GetComponent<MainCoffeeAni>() : nullptr;
    if (!ani) {
        Engine::Log::Error(std::string("Game: no menu pour (") + MenuPourTemplate + "); the menu shows its still cup");
        if (pour) Engine::Destroy(pour);
        return nullptr;
    }
    const Engine::Vector3 centre = pour->transform()->Position();

    Engine::GameObject* cameraObject = scene.CreateGameObject("CoffeeAniCamera");
    cameraObject->transform()->SetPosition({centre.x, centre.y, 0});
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->orthographicSize = MenuPourHalfHeight;
    camera->clearFlags = Engine::CameraClearFlags::Depth;  // the menu's sky stays behind the cup
    camera->cullingMask &= ~(1u << LiquidCameraSupport::LiquidLayer);
    camera->SetEnabled(false);  // drawn by the start view, at its place among the menu's pictures

    Engine::GameObject* liquidCamera = scene.CreateGameObject("CoffeeLiquidCamera", cameraObject->transform());
    auto* liquidView = liquidCamera->AddComponent<Engine::Camera>();
    liquidView->orthographicSize = MenuPourHalfHeight;
    liquidView->cullingMask = 1u << LiquidCameraSupport::LiquidLayer;
    liquidView->SetEnabled(false);
    Engine::GameObject* plane = Engine::GameObject::Create("coffeePlane", pour->transform());
    auto* planeRenderer = plane->AddComponent<Engine::MeshQuadRenderer>();
    planeRenderer->material = Engine::Material::Create("coffeePlane");
    planeRenderer->sortingOrder = 5;  // over the stem, under the glass
    auto* liquid = liquidCamera->AddComponent<LiquidCameraSupport>();
    liquid->targetRnderer = planeRenderer;
    if (gameLiquid) {
        liquid->Stoke = gameLiquid->Stoke;
        liquid->StokeColor = gameLiquid->StokeColor;
        liquid->Stoke2 = gameLiquid->Stoke2;
        liquid->StokeColor2 = gameLiquid->StokeColor2;
    }
    ani->waterMaterial = planeRenderer->material;

    control.mainCoffeeAni = pour;
    control.coffeeAniCamera = camera;
    const Engine::Ref<MainCoffeeAni> menu(ani);
    control.restartMainCoffeeAni = [menu] {
        if (MainCoffeeAni* m = menu.Get()) m->StartGenerator();
    };
    pour->SetActive(false);
    cameraObject->SetActive(false);
    return pour;
}

void BuildGameScene(Engine::Scene& scene, int startLevel) {
    InstallDataStartup();
    InstallViewStartup();
    InstallAdsStartup();
    InstallFlowStartup();
    InstallPromotionStartup();
    InstallVideoPromotionStartup();
    InstallPromotionBarStartup();

    Engine::GameObject* cameraObject = scene.CreateGameObject("GameCamera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->backgroundColor = Engine::Color(0.96f, 0.93f, 0.87f, 1.0f);  // warm paper

    // The canvas comes before GameApp: its view step finds it and scales it for the screen.
    Engine::GameObject* canvas = UIManager::CreateRootCanvas(scene);
    // The promotion bar waits hidden on the canvas for the score view.
    if (canvas) CreatePromotionPanel(*canvas);
    scene.CreateGameObject("BackKey")->AddComponent<BackKey>();
    CreateAdsObjects(scene);
    CreatePromotionObjects(scene);
    scene.CreateGameObject("PlaySoundManager")->AddComponent<PlaySoundManager>();
    // The network clock: asks for the time once a connection is reported.
    scene.CreateGameObject("GameServerTime")->AddComponent<GameServerTime>();
    // The install reminder hears every switch to the background and back for the whole
    // run; on the desktop the same object shows a reminder that falls due meanwhile.
    Engine::GameObject* reminder = scene.CreateGameObject("NotifMger");
    reminder->SetSurvivesSceneChange(true);
    reminder->AddComponent<NotifMger>();
    reminder->AddComponent<Engine::DesktopNotificationPump>();

    scene.CreateGameObject("GameApp")->AddComponent<GameApp>();
    camera->orthographicSize = GameApp::orthographicSize();  // as adapted to the screen

    scene.CreateGameObject("MapControl")->AddComponent<MapControl>();
    scene.CreateGameObject("DrawLineManager")->AddComponent<DrawLineManager>();
    auto* generator = scene.CreateGameObject("FlowObjectGenerator")->AddComponent<FlowObjectGenerator>();
    generator->particlesParent = scene.CreateGameObject("FlowObjs")->transform();

    // The liquid: the particle pictures are seen only by the liquid camera, which turns
    // them into one smooth body shown on this plane; the plane carries the water colour.
    camera->cullingMask &= ~(1u << LiquidCameraSupport::LiquidLayer);
    Engine::GameObject* liquidCamera = scene.CreateGameObject("LiquidCamera", cameraObject->transform());
    auto* liquidView = liquidCamera->AddComponent<Engine::Camera>();
    liquidView->orthographicSize = camera->orthographicSize;
    liquidView->cullingMask = 1u << LiquidCameraSupport::LiquidLayer;
    liquidView->SetEnabled(false);  // the pass runs on the CPU: the camera gives the view and the mask
    Engine::GameObject* plane = scene.CreateGameObject("metaballPlane");
    auto* planeRenderer = plane->AddComponent<Engine::MeshQuadRenderer>();
    planeRenderer->material = Engine::Material::Create("metaballPlane");
    planeRenderer->sortingOrder = 5;  // over the level's art, like the particles were
    auto* liquid = liquidCamera->AddComponent<LiquidCameraSupport>();
    liquid->targetRnderer = planeRenderer;
    // A darker rim, then a lighter band, around the body: the water reads as a surface.
    liquid->Stoke = 0.14f;
    liquid->StokeColor = Engine::Color(0.62f, 0.66f, 0.78f, 1);
    liquid->Stoke2 = 0.10f;
    liquid->StokeColor2 = Engine::Color(0.84f, 0.87f, 0.94f, 1);
    // Nothing of the level needs covering while a finger draws yet: an empty marker.
    Engine::GameObject* mask = scene.CreateGameObject("maskObj");

    auto* control = scene.CreateGameObject("GameControl")->AddComponent<GameControl>();
    control->metaballPlane = planeRenderer;
    control->maskObj = mask;
    CreateMenuPour(scene, *control, liquid);

    // Nothing of the level is drawn while an opaque view covers the whole screen.
    auto* cover = cameraObject->AddComponent<WorldCover>();

    if (startLevel <= 0) {
        // The loading screen (consent where needed, preload) starts the music and opens
        // the start menu.
        cover->loadingView = LoadingView::CreateInScene();
        if (!cover->loadingView) Engine::Log::Error("Game: no loading screen; the start menu cannot open");
        return;
    }
    const int level = std::max(startLevel, 1);
    if (const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>()) {
        levels->SetNowSelectLevel(level);
        Engine::Log::Info("Game: opening level " + std::to_string(levels->NowSelectLevel()));
    } else {
        Engine::Log::Error("Game: no level data; no level can be opened");
    }
    // Straight into a level: no loading screen, so the music starts here.
    if (PlaySoundManager* sound = PlaySoundManager::Instance.Get()) sound->PlayMusic(AssetsMgr::BGM);
    scene.CreateGameObject("LevelStarter")->AddComponent<LevelStarter>();
}

}  // namespace Game

// Everything of the game that is not a scene object and lives longer than one: the
// hooks through which the subsystems reach each other, the event bus, the plain
// managers (SingletonClass) and the few values a run changes. One context is current
// at a time; every accessor the game calls (LevelHooks::Instance(),
// EventDispatcher::Instance(), GameManager::Instance(), GameControl::ResultViewHooks(),
// GameApp::Steps(), ScoreView::Promotion(), SDKManager::SetToastHook, ...) is a
// one-line forward into it. The application owns one for its run, every tool and
// benchmark owns one, and every test gets a fresh one, so nothing a run or a test
// installs can reach another, and a member added here is fresh in each of them without
// anyone resetting it.
//
//     Game::ContextScope context;  // a new context, current until the scope ends
//
// Not here: the engine's own state (Time, Screen, Input, physics settings, its asset
// caches), since the engine knows nothing of the game; and the component singletons
// (UIManager, GameControl, LoadMask, SDKManager, ...), which are scene objects held by
// weak references and go with their scene.
//
// Each member names who installs or writes it: this header is the map of the game's
// seams. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <random>

#include "engine/BackgroundLoader.h"
#include "engine/platform/JavaBridge.h"
#include "game/ads/IronsourceSDK.h"
#include "game/ads/NimbrookAdManager.h"
#include "game/ads/NimbrookSDK.h"
#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameControl.h"
#include "game/core/SingletonStore.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/ResourceManager.h"
#include "game/level/LevelHooks.h"
#include "game/liquid/DrawLineManager.h"
#include "game/liquid/LiquidHooks.h"
#include "game/promotion/GameCenterState.h"
#include "game/promotion/Loom.h"
#include "game/promotion/VideoPromotionController.h"
#include "game/promotion/VideoResourceManager.h"
#include "game/services/RatePanelController.h"
#include "game/ui/ScoreView.h"
#include "game/ui/StartView.h"
#include "game/ui/TurntableView.h"
#include "game/ui/UrlOpener.h"

namespace Game {

class GameContext {
public:
    GameContext();
    // The managers go first, while the hooks and the bus they may still use exist; a
    // context that is current stops being current.
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // The current context. Without one the game cannot run: the missing set-up is
    // logged as an error and the process stops, rather than let parts of a run share
    // state through a fallback.
    static GameContext& Current();
    // Makes `context` current (nullptr: none). Creating a context does not make it current.
    static void SetCurrent(GameContext* context);

    // ---- Hooks between the subsystems ----

    // Level obstacles -> line drawer and flow controller. isDrawLineEnable:
    // DrawLineManager::Awake. restartGame: GameControl::Awake (removed in its OnDestroy).
    LevelHooks levelHooks;
    // Line drawer and emitter -> flow controller and play view. gameState:
    // GameControl::Awake (removed in its OnDestroy). showOutTime: InstallFlowStartup.
    // isTouchOverUI, screenToUIPoint: nobody in the game (they replace the UI toolkit's
    // answers for tests).
    LiquidHooks liquidHooks;
    // Data modules -> flow controller, analytics, promotion. addStarNum and
    // clearPromptLine: GameControl::Awake (removed in its OnDestroy). flurryLogEvent:
    // InstallFlowStartup. updateRankingScore: InstallPromotionStartup.
    DataModuleHooks dataModuleHooks;
    // Flow controller -> result views (GameControl::ResultViewHooks()):
    // InstallResultViewStartup.
    GameControl::ResultViews resultViews;
    // GameApp's start-up steps (GameApp::Steps()). logStartEvents: InstallAdsStartup.
    // registerDataModules, startRemoteSettings: InstallDataStartup. registerViewTypes:
    // InstallViewStartup. openDebugWheel: InstallResultViewStartup.
    GameApp::StartupSteps startupSteps;
    // Ad facade -> toast overlay, flow manager, level module (SDKManager::Set*Hook):
    // InstallFlowStartup; the ads demo installs its own and removes them.
    SDKManager::Hooks sdkHooks;
    // Shared helpers -> sound player and item module (CommonTools::Set*Hook).
    // playButtonSound: PlaySoundManager::Awake (removed in its OnDestroy). isGetAllItem:
    // InstallDataStartup.
    CommonTools::Hooks commonToolsHooks;
    // Replaces the system browser (UrlOpener::SetHook): nobody in the game; tests.
    UrlOpener::Hook urlOpenerHook;
    // Views -> cross-promotion (StartView::Promotion(), ScoreView::Promotion(),
    // TurntableView::Promotion()); without them the views show no promotion. The start and
    // score views' moveIn/moveOut: InstallPromotionStartup; startViewPromotion's startVideo
    // and stopVideo: InstallVideoPromotionStartup; the score view's showAdBar and hideAdBar
    // and the wheel's: InstallPromotionBarStartup.
    StartView::PromotionHooks startViewPromotion;
    ScoreView::PromotionHooks scoreViewPromotion;
    TurntableView::PromotionHooks turntableViewPromotion;

    // ---- The event bus ----

    // EventDispatcher::Instance(). Listeners: the views, the flow controller, the
    // obstacles, the emitters, ... each removes its own when it goes.
    EventDispatcher events;

    // ---- Values a run changes ----

    // GameConfigs' pacing tables (replaced by the remote settings, WWWJsonData) and ad
    // switches (fixed on in the game; tests turn them off).
    GameConfigs::Runtime configs;
    // GameApp's reference resolution and camera size: GameApp::Awake adapts them to the
    // screen (GameApp::AdaptScreen); the UI demo puts them back (ResetAdaptation).
    GameApp::Layout layout;
    // LevelDataModule's class-wide highest passed level: read from the store when the
    // module is built, raised by SetMaxUnLockLevel.
    int maxUnLockLevel = 0;
    // The hint recorder's switch and folder: the application (--record-hints).
    DrawLineManager::HintRecording hintRecording;
    // ResourceManager's path-keyed cache: filled by its loads, never emptied in a run.
    ResourceManager::CacheMap resourceCache;
    // The worker decoding what the start menu does not need: LoadingView queues it
    // (BackgroundPreload), the application polls it once a frame and stops it before the
    // sound device closes.
    Engine::BackgroundLoader backgroundLoader;
    // CommonTools::Random(): seeded from the device here; tests seed it.
    std::mt19937 random;
    // JsonBase's folder of the design-time level documents: tests move it.
    std::filesystem::path jsonDataFolder = "assets";
    // The ad router's three callback holders: SDKManager (its listeners) and
    // IronsourceSDK::RegisterEvents (the network's events call them).
    Zelko::Library::NimbrookAdManager::Holders adHolders;
    // The ad adapter's switch (fixed on; tests turn it off) and the key IronsourceSDK::Start
    // reads from the settings.
    IronsourceSDK::Switches ironSource;
    // The publisher SDK facade's core and its once-per-run initialisation (NimbrookSDK::Init).
    NimbrookSDK::State nimbrookSdk;
    // The app's activity: fetched by the first FlurryTools to start.
    Engine::JavaObjectPtr flurryActivity;
    // Loom's queue of main-thread actions: made with the context; worker threads post
    // (Loom::ExecuteOnMainThread, or the handle from Loom::MainThreadQueue), Loom::Update
    // drains it. The only member a worker thread reaches, under the queue's own lock.
    std::shared_ptr<Loom::Queue> loomQueue = std::make_shared<Loom::Queue>();
    // The folder of the promotion downloads (PromotionCache::Folder()): empty means the
    // player's cache folder; tests point it at a temporary folder.
    std::filesystem::path promotionCacheFolder;
    // The rate panel's class-wide state: RatePanelController::ShowPanel sets the showing
    // flag and the four host callbacks, its close sequence clears the flag; the panel and
    // its star row (StarsController::Instance) register themselves when they are made.
    RateSystem::RatePanelController::ClassState ratePanel;
    // The promotion videos' list and cache (VideoResourceManager): built by its Init and
    // GetVideo; its background deletions are joined when the context goes.
    VideoResourceManager::State videoResources;
    // VideoPromotionController's class-wide counters (openings left, video index, frame
    // style rotation): written by the controller.
    VideoPromotionController::Counters videoPromotion;
    // The promotion entry's class-wide values (container and entry instances, IsShowing,
    // BoxInterval, the logo's status and bubble settings, the system timers' scale):
    // written by GameCenterContainer, GameCenterEntry, LogoButtonController and
    // TreasureBoxController; tests shorten the timers.
    GameCenterState gameCenter;

    // ---- The plain managers ----

    // Every SingletonClass (DataModuleManager, MediatorMgr, JsonControl, GameManager, and
    // any added later), made on its first Instance(). Last, so it is the first to go.
    SingletonStore singletons;
};

// A fresh context, current while the scope lives. When the scope ends the context is
// torn down while still current, then the one current before is current again.
// Whatever holds scene objects that use the context (the scene) must go first.
class ContextScope {
public:
    ContextScope();
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

    GameContext& Context() { return *context; }

private:
    GameContext* previous;
    std::unique_ptr<GameContext> context;
};

}  // namespace Game

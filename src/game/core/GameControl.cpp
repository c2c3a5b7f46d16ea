/*
 * Carries one attempt at a level through its states, from load to result. State changes come in
 * through OnRefreshGameState or SwitchGameState, which stores the new state and then runs the work
 * that belongs to it. A load waits for the fade, after which LoadGame builds the map and publishes
 * Start; a win is recorded at once and its result opens after a delay. ClearGame is the shared
 * teardown and sets Unload directly. The selected level says what to load next, while playedLevel
 * remembers what was last loaded, and the two differ after a win. Other modules reach the
 * controller through hooks installed in Awake.
 */
#include "game/core/GameControl.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/SDKManager.h"
#include "game/ads/TRKPoint.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameContext.h"
#include "game/core/GameManager.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/level/LevelHooks.h"
#include "game/level/MapControl.h"
#include "game/liquid/DrawLineManager.h"
#include "game/liquid/FlowObjectGenerator.h"
#include "game/liquid/LiquidHooks.h"
#include "game/ui/LoadMask.h"
#include "game/ui/PlayView.h"
#include "game/ui/TipsView.h"
#include "game/ui/UIManager.h"

namespace Game {
namespace {

// May come back null, so each caller tests it before use.
std::shared_ptr<LevelDataModule> Levels() { return DataModuleManager::Instance().GetDataModule<LevelDataModule>(); }

// 0 means there is no level data.
int SelectedLevel() {
    const auto levels = Levels();
    return levels ? levels->NowSelectLevel() : 0;
}

// Per-level analytics go out for level 1 and every fifth level up to 20.
bool IsReportedLevel(int level) { return level == 1 || (level <= 20 && level % 5 == 0); }

void Publish(std::string_view name, const EventData& data = {}) { EventDispatcher::Instance().InvokeTrigger(name, data); }

// Does nothing when the reference yields no object, so a scene may leave such a field unset.
void SetActive(const Engine::Ref<Engine::GameObject>& object, bool value) {
    if (Engine::GameObject* go = object.Get()) go->SetActive(value);
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(GameControl, nullptr);

// The text "Unknown" is more than a label: CheckTransition compares against it to recognise a
// value outside the enum. Such values can arrive because OnRefreshGameState casts plain numbers.
std::string_view GameStateName(GameState state) {
    switch (state) {
        case GameState::Unload: return "Unload";
        case GameState::Load: return "Load";
        case GameState::Start: return "Start";
        case GameState::Flowing: return "Flowing";
        case GameState::End: return "End";
        case GameState::WinLVL: return "WinLVL";
        case GameState::Pause: return "Pause";
    }
    return "Unknown";
}

// A row with fromAny matches on its target alone. Flowing to Load is accepted that way, while
// Start to WinLVL is not, since the one row leading to WinLVL starts from Flowing.
bool GameControl::IsTransition(GameState from, GameState to) {
    for (const GameStateTransition& t : Transitions) {
        if ((t.fromAny || t.from == from) && t.to == to) return true;
    }
    return false;
}

// Must be called before gameSte is overwritten, or the old state is lost from the message. It just
// logs; the caller makes the change afterwards.
void GameControl::CheckTransition(GameState from, GameState to) {
    if (IsTransition(from, to)) return;
    auto name = [](GameState state) {
        const std::string_view known = GameStateName(state);
        return known == "Unknown" ? "state " + std::to_string(static_cast<int>(state)) : std::string(known);
    };
    Engine::Log::Error("GameControl: the game never goes from " + name(from) + " to " + name(to) +
                       "; the state changes all the same");
}

GameControl::ResultViews& GameControl::ResultViewHooks() { return GameContext::Current().resultViews; }

// After level 4 is won and the selection has moved to 5, this still gives 4.
int GameControl::PlayedLevel() const { return playedLevel > 0 ? playedLevel : SelectedLevel(); }

// Stores the level along with the flag, so that EnterStart can drop the hint elsewhere: kept for
// level 6, it is cleared when level 7 starts, because 6 != 7.
void GameControl::KeepPromptLine() {
    isShowPromptLine = true;
    promptLineLevel = PlayedLevel();
}

// Takes the new total, not a gain. The addStarNum hook does the adding and then calls this.
void GameControl::SetStarNum(int value) {
    starNum = value;
    PlayerPrefsTools::SetData(PlayerPrefsTools::UnlockLevelStarNum, value);
}

void GameControl::Awake() {
    Singleton<GameControl>::Awake();
    // The return has to come before the hooks are set. A duplicate would otherwise replace the
    // first controller's hooks, and with hooksInstalled true its OnDestroy would clear them as
    // well.
    if (!IsAlive()) return;  // a second controller removes itself
    // The hooks hold this reference instead of a bare pointer and test it on each call, so a call
    // made after the controller is gone does nothing, or reports Unload.
    const Engine::Ref<GameControl> self(this);
    LevelHooks::Instance().restartGame = [self] {
        if (self) self->RestartGame();
    };
    LiquidHooks::Instance().gameState = [self] { return self ? self->GameSte() : GameState::Unload; };
    DataModuleHooks::Instance().addStarNum = [self](int gain) {
        if (self) self->SetStarNum(self->StarNum() + gain);
    };
    DataModuleHooks::Instance().clearPromptLine = [self] {
        if (self) self->isShowPromptLine = false;
    };
    hooksInstalled = true;
}

void GameControl::Start() {
    auto& dispatcher = EventDispatcher::Instance();
    dispatcher.AddListenerTrigger(EventNameList::Event_RefreshGameState, EventHandler::Bind(this, &GameControl::OnRefreshGameState));
    dispatcher.AddListenerTrigger(EventNameList::Event_StartGeneratorFlowObj, EventHandler::Bind(this, &GameControl::StartPlayFlow));
    dispatcher.AddListenerTrigger(EventNameList::Event_SelectWaterColorChange, EventHandler::Bind(this, &GameControl::SetWaterColor));
    handlersAdded = true;

    // A new player starts with Gold_Normal gold; either way the balance is announced once.
    GameManager::Instance().DoConsume(
        ItemType::Gold, PlayerPrefsTools::GetInt(PlayerPrefsTools::Player_Gold, GameConfigs::Gold_Normal), true);
    SetStarNum(PlayerPrefsTools::GetInt(PlayerPrefsTools::UnlockLevelStarNum, 0));

    // Looked up by object name, so renaming the object where the scene is built leaves gameCamera
    // empty.
    if (Engine::GameObject* cameraObject = Engine::Scene::Active().Find("GameCamera"))
        gameCamera = cameraObject->GetComponent<Engine::Camera>();

    // For water items the Icon text holds the colour. It is applied here because the colour event
    // reports a selection made while the game runs, not the one already in force at start.
    if (const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>()) {
        if (const auto water = items->GetSelectData(ItemTempType::Water)) ApplyWaterColor(water->Data().Icon());
    }
    SetActive(maskObj, false);
}

// Undoes Start and Awake, each behind its own flag, so a controller that never got that far
// removes nothing belonging to another. The handlers are bound again from the same object and
// methods as in Start; keep both lists in step.
void GameControl::OnDestroy() {
    if (handlersAdded) {
        auto& dispatcher = EventDispatcher::Instance();
        dispatcher.RemoveListenerTrigger(EventNameList::Event_RefreshGameState, EventHandler::Bind(this, &GameControl::OnRefreshGameState));
        dispatcher.RemoveListenerTrigger(EventNameList::Event_StartGeneratorFlowObj, EventHandler::Bind(this, &GameControl::StartPlayFlow));
        dispatcher.RemoveListenerTrigger(EventNameList::Event_SelectWaterColorChange, EventHandler::Bind(this, &GameControl::SetWaterColor));
        handlersAdded = false;
    }
    if (hooksInstalled) {
        LevelHooks::Instance().restartGame = nullptr;
        LiquidHooks::Instance().gameState = nullptr;
        DataModuleHooks::Instance().addStarNum = nullptr;
        DataModuleHooks::Instance().clearPromptLine = nullptr;
        hooksInstalled = false;
    }
    Singleton<GameControl>::OnDestroy();
}

// Accepts the state as a GameState or as its number. A number is cast as it stands, and one
// outside the enum is logged by CheckTransition and matches no case in SwitchGameState.
void GameControl::OnRefreshGameState(const EventData& data) {
    if (const auto* state = data.TryGet<GameState>()) {
        SwitchGameState(*state);
    } else if (const auto* number = data.TryGet<int>()) {
        SwitchGameState(static_cast<GameState>(*number));
    } else {
        Engine::Log::Warning("GameControl: Event_RefreshGameState carried " + data.TypeName() + ", not a game state");
    }
}

// The state is stored before its work runs, because that work can change it again: End calls
// RestartGame, whose ClearGame sets Unload before returning. Code placed after the switch
// therefore cannot assume that gameSte still equals gs.
void GameControl::SwitchGameState(GameState gs) {
    CheckTransition(gameSte, gs);
    gameSte = gs;
    Engine::Log::Info("GameState: " + std::string(GameStateName(gs)));
    switch (gs) {
        case GameState::Load: {
            const Engine::Ref<GameControl> self(this);
            LoadMask::Load([self] {
                if (self) self->LoadGame();
            });
            break;
        }
        case GameState::Start:
            EnterStart();
            break;
        case GameState::Flowing:
            // This controller listens to the event itself: StartPlayFlow answers it and starts the
            // emitters.
            Publish(EventNameList::Event_StartGeneratorFlowObj, true);
            break;
        case GameState::End:
            RestartGame();
            // Told after the restart's fade has begun, so the tip shows above it.
            TipsView::ShowTips(GameConfigs::Tips_OutOfWater);
            break;
        case GameState::WinLVL:
            EnterWin();
            break;
        case GameState::Unload:
        case GameState::Pause:
            break;
    }
}

// Relies on LoadGame having set curMap and playedLevel before Start is published, since the view
// gets the map and the hint check and analytics go by the level.
void GameControl::EnterStart() {
    SetActive(maskObj, false);
    if (UIManager* ui = UIManager::Instance()) {
        if (auto* view = dynamic_cast<PlayView*>(ui->OpenUI(AssetsMgr::PlayView, GameConfigs::ResourcesPath_UI))) {
            view->SetMap(curMap.Get());
        }
        ui->CloseUI(AssetsMgr::LevelView);
    }

    const int level = PlayedLevel();
    // A hint bought for another level is not this level's.
    if (isShowPromptLine && promptLineLevel != level) isShowPromptLine = false;
    DrawLineManager* drawer = DrawLineManager::Instance.Get();
    if (drawer) {
        drawer->SetIsDrawLineEnable(true);
        // Asked before the hint is considered, so the guide call happens on every start. The
        // prompt finger is published when there is neither a hint nor a guide.
        const bool guide = drawer->ShowGuide();
        if (isShowPromptLine) {
            drawer->StartPrompt();
        } else if (!guide) {
            Publish(EventNameList::Event_OnShowPromptFinger, true);
        }
    } else {
        Engine::Log::Warning("GameControl: no line drawer in the scene; the level cannot be played");
    }

    const std::string value = std::to_string(level);
    const std::string enterNumKey = PlayerPrefsTools::LevelEnterNumKey(level);
    // The stored key marks a level that has been started before. The first start of level 5 sends
    // this event and the one below, later starts send the second alone; level 7 stores its key but
    // sends neither.
    if (!PlayerPrefsTools::HasKey(enterNumKey)) {
        PlayerPrefsTools::SetData(enterNumKey, 1);
        if (IsReportedLevel(level)) FlurryTools::FlurryLogEvent(enterNumKey, value, true);
    }
    if (IsReportedLevel(level)) FlurryTools::FlurryLogEvent("Level_" + value + "_EnterCount", value, true);
    SDKManager::LogQuest(level, QuestType::NEW, QuestStatus::START, "level");
    SDKManager::LogQuest(level, QuestType::MAIN, QuestStatus::START, "Enterlevel");
    SDKManager::LogClickTRK(TRKPoint::quest_restart);
}

void GameControl::EnterWin() {
    if (PlaySoundManager* sound = PlaySoundManager::Instance.Get()) sound->PlayAudio(AssetsMgr::PackFull, 1.0f);
    // Switches drawing off but leaves the lines in place, because the crowns and the logged ink
    // are measured from them below.
    if (DrawLineManager* drawer = DrawLineManager::Instance.Get()) drawer->SetIsDrawLineEnable(false);

    const int crowns = CheckCrown();
    const int level = PlayedLevel();
    const DrawLineManager* drawer = DrawLineManager::Instance.Get();
    char ink[32];
    // One decimal is kept, and snprintf cuts the text at 31 characters plus the terminator.
    std::snprintf(ink, sizeof ink, "%.1f", drawer ? drawer->GetAllLineLength() : 0.0f);
    Engine::Log::Info("GameControl: level " + std::to_string(level) + " won with " + std::to_string(crowns) +
                      " crowns, ink " + ink);
    // Recorded at the win, not when the result opens: a game killed during the wait, the
    // fade, the crown-upgrade offer or its video keeps the win, the unlock and the crowns;
    // the offer's video only raises them.
    // "Play" (now or after a relaunch) then opens the next level; Retry and Next from the
    // result view go by the level played.
    if (const auto levels = Levels()) {
        levels->OnLevelPassed(level, crowns);
        levels->SelectNextUnlocked(level);
    }
    // The crown count is handed over as a value, so the result does not depend on the lines still
    // being there after the wait.
    StartCoroutine(YieldOpenScore(crowns));

    SDKManager::LogQuest(level, QuestType::NEW, QuestStatus::FINISH, "level");
    SDKManager::LogQuest(level, QuestType::MAIN, QuestStatus::FINISH, "Succeedlevel");
    SDKManager::LogClickTRK(TRKPoint::All_playgames);
    SetActive(maskObj, false);
}

// The event's payload is ignored. What counts is the loaded map, which supplies the emitters and
// the cups.
void GameControl::StartPlayFlow(const EventData&) {
    MapElement* map = curMap.Get();
    if (!map) {
        Engine::Log::Warning("GameControl: the pouring was asked for without a loaded level");
        return;
    }
    FlowObjectGenerator::Instance()->StartGenerator(map->emission, map->emissList, map->listCup);
}

void GameControl::LoadGame() {
    // This test must stay ahead of ClearGame, which sets Unload and would make it fail every time.
    // Publishing Start below is then the listed change from Unload.
    if (gameSte != GameState::Load) return;  // the player moved on during the fade
    ClearGame();

    const auto levels = Levels();
    const auto levelData = levels ? levels->GetSelectLevelData() : nullptr;
    // Null covers both missing level data and a selection without an entry.
    if (!levelData) {
        Engine::Log::Error("GameControl: the selected level " + std::to_string(SelectedLevel()) +
                           " is not in the level table; nothing is loaded");
        BackToStartMenu(GameConfigs::Tips_LevelNotLoaded);
        return;
    }
    MapElement* map = MapControl::Instance()->LoadMap(MapControl::MapID());
    if (!map) {
        // MapControl has logged which map is missing; starting would leave an empty field.
        Engine::Log::Error("GameControl: level " + std::to_string(levelData->Data().Level()) + " could not be loaded");
        BackToStartMenu(GameConfigs::Tips_LevelNotLoaded);
        return;
    }
    curMap = map;
    // Set after the map has loaded, so a failed load leaves the previous level's number in place.
    playedLevel = levelData->Data().Level();
    map->SetData(levelData);

    if (!levelData->IsEnterLevel()) {
        FlurryTools::FlurryLogEvent(BuryingPointList::Level_EnterNum, std::to_string(levelData->Data().Level()), true);
        levelData->SetIsEnterLevel(true);
    }
    // Comes last because EnterStart reads curMap and playedLevel.
    Publish(EventNameList::Event_RefreshGameState, GameState::Start);
}

// The start view has to open before the animation and the tip are shown; if it cannot, the run
// ends with exit code 2. The repeated ClearGame after LoadGame's own is a listed change, Unload to
// Unload, and logs no error.
void GameControl::BackToStartMenu(const std::string& tip) {
    ClearGame();
    UIManager* ui = UIManager::Instance();
    if (ui) ui->CloseUI(AssetsMgr::LevelView);
    if (!ui || !ui->OpenUI(AssetsMgr::StartView, GameConfigs::ResourcesPath_UI)) {
        // Nothing is left to show: the run ends with a clear word instead of a blank screen.
        Engine::Log::Error("GameControl: the start menu cannot be shown either; the game ends (check the game's files)");
        Engine::Scene::Active().RequestQuit(2);
        return;
    }
    ShowMainCoffeeAni(true);
    TipsView::ShowTips(tip);
}

void GameControl::RestartGame() {
    ClearGame();
    // After a win the selection has moved on; Retry plays the won level again.
    if (const auto levels = Levels(); levels && playedLevel > 0 && levels->NowSelectLevel() != playedLevel) {
        // LoadGame loads whatever is selected, so the selection must be put back before Load is
        // published. With level 4 won and 5 selected, 4 is selected again.
        levels->ReselectLevel(playedLevel);
    }
    Publish(EventNameList::Event_RefreshGameState, GameState::Load);
    SDKManager::LogByFlurry(BuryingPointList::Level_All_RestartCout);
    SDKManager::LogByBranch(BuryingPointList::Level_All_RestartCout);
}

bool GameControl::NextGame() {
    const auto levels = Levels();
    if (!levels) return false;
    // Counts from the level played, not from the selection: after a win on level 4 that already
    // selected 5, the next level is 5 and not 6.
    const int next = PlayedLevel() + 1;
    // The last entry is taken as the highest level, so listData must stay sorted by level. If it
    // ends at 40, asking for 41 shows the toast and returns before anything is cleared.
    if (levels->listData.empty() || levels->listData.back()->Data().Level() < next) {
        TipsView::ShowTips(GameConfigs::Tips_MaxLevel);
        return false;
    }
    ClearGame();
    isShowPromptLine = false;  // the hint was the level played's
    levels->SetNowSelectLevel(next);
    Publish(EventNameList::Event_RefreshGameState, GameState::Load);
    FlurryTools::FlurryLogEvent(BuryingPointList::Level_EnterCount, std::to_string(next), true);
    return true;
}

// Sets the state itself instead of going through SwitchGameState, so no state event is published.
// The parts that may be absent are tested first, which lets the teardown run in any state, also
// before a first load.
void GameControl::ClearGame() {
    CheckTransition(gameSte, GameState::Unload);
    gameSte = GameState::Unload;
    curMap.Reset();
    if (MapControl::HasInstance()) MapControl::Instance()->ClearAll();
    if (FlowObjectGenerator::HasInstance()) FlowObjectGenerator::Instance()->ClearAll();
    if (DrawLineManager* drawer = DrawLineManager::Instance.Get()) {
        drawer->SetIsDrawLineEnable(false);
        drawer->ClearAll();
    }
}

// With limits of 10 for three crowns and 15 for two, 9.9 ink gives 3, exactly 10 gives 2 and
// exactly 15 gives 1. A missing limit is skipped, so an empty table gives 1.
int GameControl::CheckCrown(float totalInk, const std::map<int, float>& dicCrown) {
    const auto three = dicCrown.find(3);
    if (three != dicCrown.end() && totalInk < three->second) return 3;
    const auto two = dicCrown.find(2);
    if (two != dicCrown.end() && totalInk < two->second) return 2;
    return 1;
}

// Measures against the level played, so the answer stays right after the selection moves on.
// Without a line drawer the ink counts as 0.
int GameControl::CheckCrown() const {
    const DrawLineManager* drawer = DrawLineManager::Instance.Get();
    const float total = drawer ? drawer->GetAllLineLength() : 0.0f;
    const auto levels = Levels();
    const auto level = levels ? levels->GetDataByID(PlayedLevel()) : nullptr;
    // Stands in when the level has no data: with neither limit present the result is 1 crown,
    // whatever the ink.
    static const std::map<int, float> none;
    return CheckCrown(total, level ? level->dicCrown : none);
}

Engine::Coroutine GameControl::YieldOpenScore(int crowns) {
    co_await Engine::WaitForSeconds(OpenScoreDelay);
    const Engine::Ref<GameControl> self(this);
    LoadMask::Load([self, crowns] {
        if (self) self->OpenResult(crowns);
    });
}

void GameControl::OpenResult(int crowns) {
    if (UIManager::HasInstance()) UIManager::Instance()->CloseUI(AssetsMgr::PlayView);
    const ResultViews& views = ResultViewHooks();
    // Two crowns lead to the upgrade offer and return there; one or three go on to the score view.
    if (crowns == 2) {
        if (views.openStarUpView) {
            views.openStarUpView();
        } else {
            Engine::Log::Info("GameControl: no crown-upgrade view yet; level " + std::to_string(PlayedLevel()) +
                              " stays recorded with 2 crowns");
        }
        return;
    }
    // Calling an empty std::function throws, hence the test.
    if (views.openScoreView) views.openScoreView(crowns);
}

void GameControl::SetWaterColor(const EventData& data) {
    if (const auto* text = data.TryGet<std::string>()) {
        ApplyWaterColor(*text);
    } else {
        Engine::Log::Warning("GameControl: Event_SelectWaterColorChange carried " + data.TypeName() + ", not a colour");
    }
}

// Shared by Start and the colour event. The material is created on first need; without a plane the
// colour is dropped, not kept for later.
void GameControl::ApplyWaterColor(const std::string& hex) {
    Engine::Renderer* plane = metaballPlane.Get();
    if (!plane) return;
    if (!plane->material) plane->material = Engine::Material::Create("metaballPlane");
    plane->material->SetColor("_Color", CommonTools::HexToColor(hex));
}

void GameControl::ShowMainCoffeeAni(bool isShow) {
    SetActive(mainCoffeeAni, isShow);
    // Switches the camera's object and leaves its enabled flag alone, which the scene setup turned
    // off because the start view draws this camera itself.
    if (Engine::Camera* camera = coffeeAniCamera.Get()) camera->gameObject()->SetActive(isShow);
    // Runs after the animation object has been activated, so the emitter restarts on an active
    // object; hiding restarts nothing.
    if (isShow && restartMainCoffeeAni) restartMainCoffeeAni();
}

}  // namespace Game

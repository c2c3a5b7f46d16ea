// Runs one level from loading to result: keeps the current GameState, loads the
// selected level's map behind the fade, switches line drawing on and off, starts the
// emitters, computes the crowns and opens the result view two seconds after a win. It
// also colours the liquid, keeps the player's running crown total ("UnlockLevelStarNum")
// and remembers whether the hint line was bought for the level being played.
//
// Transitions arrive as "Event_RefreshGameState" with the target state:
//
//     Load --fade, LoadGame--> Unload --> Start --first stroke--> Flowing --> WinLVL
//                                                                        \--> End --> Load
//
// Every state change is written to the log as "GameState: <name>".
#pragma once

#include <functional>
#include <map>
#include <string_view>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/core/EventData.h"
#include "game/core/GameTypes.h"
#include "game/core/Singleton.h"
#include "game/level/MapElement.h"

namespace Game {

std::string_view GameStateName(GameState state);

class GameControl : public Singleton<GameControl> {
public:
    // Seconds between the win and the result view.
    static constexpr float OpenScoreDelay = 2.0f;

    // --- set in the scene ---
    // The plane that shows the liquid; its material's "_Color" is the water colour.
    Engine::Ref<Engine::Renderer> metaballPlane;
    // The start menu's pouring animation and the camera that renders it.
    Engine::Ref<Engine::GameObject> mainCoffeeAni;
    Engine::Ref<Engine::Camera> coffeeAniCamera;
    // Restarts the menu pour's emitter when it is shown again (may be empty).
    std::function<void()> restartMainCoffeeAni;
    // Shown with the play view's pen picture while a finger draws.
    Engine::Ref<Engine::GameObject> maskObj;

    // The hint line was bought for the current level: it is replayed on every (re)start.
    bool isShowPromptLine = false;

    // The result views. The controller records every win itself (OnLevelPassed) when
    // the result opens; while a view is not part of the game its entry is empty and the
    // screen stays on the level.
    struct ResultViews {
        // Opens "ScoreView" and gives it the crown count.
        std::function<void(int crowns)> openScoreView;
        // Opens "StarUpView", the offer to turn two crowns into three. The two-crown
        // win is recorded before it opens; a paying video raises it to three.
        std::function<void()> openStarUpView;
    };
    static ResultViews& ResultViewHooks();

    int StarNum() const { return starNum; }
    // Also writes "UnlockLevelStarNum".
    void SetStarNum(int value);
    GameState GameSte() const { return gameSte; }
    MapElement* CurMap() const { return curMap.Get(); }
    Engine::Camera* GameCamera() const { return gameCamera.Get(); }

    void SwitchGameState(GameState gs);
    // At full black after Load: the selected level's map; publishes Start.
    void LoadGame();
    void RestartGame();
    // False (with a toast) on the last level; otherwise the next level is loaded.
    bool NextGame();
    // Tears the attempt down: maps, particles and emitters, lines; drawing off.
    void ClearGame();
    // Crowns for the ink drawn so far against the selected level's limits.
    int CheckCrown() const;
    // 3 below the three-crown limit, 2 below the two-crown limit, else 1 (strictly).
    static int CheckCrown(float totalInk, const std::map<int, float>& dicCrown);
    void ShowMainCoffeeAni(bool isShow);

    // Event handlers.
    void OnRefreshGameState(const EventData& data);
    void StartPlayFlow(const EventData& data);
    void SetWaterColor(const EventData& data);

    // Installs the hooks the level, liquid and data code reach the controller through.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void EnterStart();
    void EnterWin();
    Engine::Coroutine YieldOpenScore(int crowns);
    void OpenResult(int crowns);
    void ApplyWaterColor(const std::string& hex);

    int starNum = 0;
    GameState gameSte = GameState::Unload;
    Engine::Ref<MapElement> curMap;
    Engine::Ref<Engine::Camera> gameCamera;
    bool handlersAdded = false;
    bool hooksInstalled = false;
};

}  // namespace Game

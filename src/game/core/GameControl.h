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
// Every state change is written to the log as "GameState: <name>". GameControl::Transitions
// names every change the game makes; any other is logged as an error.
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

// One state change the game makes, and what makes it.
struct GameStateTransition {
    bool fromAny;    // from every state (then `from` is unused)
    GameState from;
    GameState to;
    std::string_view by;
};

class GameControl : public Singleton<GameControl> {
public:
    // Seconds between the win and the result view.
    static constexpr float OpenScoreDelay = 2.0f;

    // The state of a new controller.
    static constexpr GameState InitialState = GameState::Unload;
    // Every state change the game makes. Any other is logged as an error and still made:
    // the table names the flow, it does not steer it. Pause is never entered.
    static constexpr GameStateTransition Transitions[] = {
        {true, GameState::Unload, GameState::Load,
         "the start button, a level item, RestartGame (also after End), NextGame: the fade, then LoadGame"},
        {true, GameState::Unload, GameState::Unload,
         "ClearGame: the home buttons, the score and start views opening, LoadGame, RestartGame, NextGame"},
        {false, GameState::Unload, GameState::Start, "LoadGame at full black, once the old level is cleared"},
        {false, GameState::Start, GameState::Flowing, "the attempt's first finished line"},
        {false, GameState::Flowing, GameState::WinLVL, "the judge: every cup reached its target"},
        {false, GameState::Flowing, GameState::End, "the judge: a cup short at the final check"},
    };
    static bool IsTransition(GameState from, GameState to);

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

    // The hint line was bought for the current level: it is replayed on every (re)start
    // of that level (promptLineLevel), never on another one.
    bool isShowPromptLine = false;
    // The hint video paid out in the level being played: the hint is kept for it.
    void KeepPromptLine();

    // The result views. The controller records every win itself (OnLevelPassed) at the
    // moment of the win, before any view opens; while a view is not part of the game its
    // entry is empty and the screen stays on the level.
    struct ResultViews {
        // Opens "ScoreView" and gives it the crown count.
        std::function<void(int crowns)> openScoreView;
        // Opens "StarUpView", the offer to turn two crowns into three. The two-crown
        // win is already recorded; a paying video raises it to three.
        std::function<void()> openStarUpView;
    };
    static ResultViews& ResultViewHooks();

    int StarNum() const { return starNum; }
    // Also writes "UnlockLevelStarNum".
    void SetStarNum(int value);
    GameState GameSte() const { return gameSte; }
    // The level being played, or whose result shows: the level last loaded; the selected
    // level before any load. After a win the selection has moved on to the next level,
    // while Retry, Next, the result views and the per-level analytics still mean this one.
    int PlayedLevel() const;
    MapElement* CurMap() const { return curMap.Get(); }
    Engine::Camera* GameCamera() const { return gameCamera.Get(); }

    void SwitchGameState(GameState gs);
    // At full black after Load: the selected level's map; publishes Start.
    void LoadGame();
    // Plays the level played again (PlayedLevel), also after the win moved the selection.
    void RestartGame();
    // False (with a toast) after the last level; otherwise the level after the one played
    // is loaded.
    bool NextGame();
    // Tears the attempt down: maps, particles and emitters, lines; drawing off.
    void ClearGame();
    // A level that cannot be played (its map missing or broken): the game goes back to
    // the start menu and says so in the tip bubble.
    void BackToStartMenu(const std::string& tip);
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

    // Logs an error when from -> to is none of Transitions.
    static void CheckTransition(GameState from, GameState to);

    int starNum = 0;
    int playedLevel = 0;       // 0: nothing loaded in this run
    int promptLineLevel = 0;   // the level isShowPromptLine was bought for
    GameState gameSte = InitialState;
    Engine::Ref<MapElement> curMap;
    Engine::Ref<Engine::Camera> gameCamera;
    bool handlersAdded = false;
    bool hooksInstalled = false;
};

}  // namespace Game

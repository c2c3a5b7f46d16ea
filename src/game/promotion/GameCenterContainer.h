// The panel of the cross-promotion buttons (logo, trophy, treasure box) on the start
// menu and the score view: it slides in when one of them opens and out when it closes,
// starts the publisher's game-center screen (com.glimmora.MainActivity) and hears the
// app lose and regain focus around that screen. The screen and the game share data
// through the preference store only; when focus comes back the panel tells its buttons
// (GameResume) and reloads the gold the screen may have credited.
//
// Built from "Prefabs/UI/GameCenterContainer" under the root canvas. Its class-wide
// values (Instance, IsShowing) live in GameContext::gameCenter.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace Game {

class GameCenterContainer : public Engine::Component {
public:
    static constexpr const char* ActivityName = "com.glimmora.MainActivity";
    static constexpr const char* TemplatePath = "Prefabs/UI/GameCenterContainer";
    // Where MoveOut parks the panel.
    static constexpr float OffScreenX = 10000;
    // Tabs of the game-center screen.
    static constexpr int TabTreasureBox = 0;
    static constexpr int TabInvites = 1;
    static constexpr int TabRanking = 2;

    // The container of the current run, or nullptr.
    static GameCenterContainer* Instance();
    static bool IsShowing();

    // From the template: the name of the gold key and the app's id (both must be set),
    // and the box of the buttons.
    std::string PlayerPrefsKeyOfCoin;
    std::string AppID;
    Engine::Ref<Engine::RectTransform> buttonsLayout;

    Engine::UIEvent<> OnMoveIn;
    Engine::UIEvent<> OnMoveOut;
    Engine::UIEvent<> OpenGameCenter;
    Engine::UIEvent<> GameResume;

    // Puts the panel on screen (once) and remembers the view's gold reload. x, y above 0
    // move the buttons' box to (x, -y); otherwise it keeps its place.
    void MoveIn(std::function<void()> updateCoin, float x, float y);
    void MoveOut();
    // Starts the game-center screen on a tab (0 box, 1 invites, 2 ranking); nothing while
    // it is already being started.
    void ShowGameCenter(int tabIndex);
    bool IsStartingActivity() const { return _startActivity; }

    // "ranking_score", for the game-center screen's ranking.
    static void UpdateRankingScore(int score);

    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;
    std::string TypeName() const override { return "GameCenterContainer"; }

private:
    Engine::RectTransform* Rect() const;

    bool _startActivity = false;
    std::function<void()> _updateCoin;
};

}  // namespace Game

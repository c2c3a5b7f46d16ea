/*
 * Moves the promotion button panel on and off screen by its anchored position and brackets the
 * visit to the game-center screen with events. ShowGameCenter sets _startActivity; a focus loss
 * while it is set fires OpenGameCenter, and a focus gain clears it. The current container and the
 * showing flag live in GameContext, which the static accessors read.
 */
#include "game/promotion/GameCenterContainer.h"

#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/platform/JavaBridge.h"
#include "game/core/GameContext.h"
#include "game/data/PlayerPrefsTools.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(GameCenterContainer, [](GameCenterContainer& c, Engine::FieldReader& f) {
    c.PlayerPrefsKeyOfCoin = f.String("PlayerPrefsKeyOfCoin", c.PlayerPrefsKeyOfCoin);
    c.AppID = f.String("AppID", c.AppID);
    f.ObjectReference("buttonsLayout", [&c](Engine::GameObject* go) {
        c.buttonsLayout = go ? dynamic_cast<Engine::RectTransform*>(go->transform()) : nullptr;
    });
});

GameCenterContainer* GameCenterContainer::Instance() { return GameContext::Current().gameCenter.container.Get(); }
bool GameCenterContainer::IsShowing() { return GameContext::Current().gameCenter.isShowing; }

Engine::RectTransform* GameCenterContainer::Rect() const { return dynamic_cast<Engine::RectTransform*>(transform()); }

void GameCenterContainer::Awake() {
    GameCenterState& state = GameContext::Current().gameCenter;
    // The first container to wake keeps the shared slot. MoveOut then parks the panel, so it
    // begins off screen.
    if (!state.container) state.container = this;
    MoveOut();
}

void GameCenterContainer::Start() {
    // The game-center screen credits gold under this key and shows this app's page:
    // a panel without them is a broken scene, told at once.
    if (PlayerPrefsKeyOfCoin.empty()) throw std::invalid_argument("没有填写金币的key");
    // This stores the name of the gold preference, not an amount: GameCenterPanel::Draw reads it
    // to learn where to add the reward.
    PlayerPrefsTools::SetData(PlayerPrefsTools::PlayerPrefsKeyOfCoin, PlayerPrefsKeyOfCoin);
    if (AppID.empty()) throw std::invalid_argument("没有填写APPID");
    PlayerPrefsTools::SetData(PlayerPrefsTools::AppId, AppID);
}

void GameCenterContainer::MoveIn(std::function<void()> updateCoin, float x, float y) {
    GameCenterState& state = GameContext::Current().gameCenter;
    // A second MoveIn while the panel is showing changes nothing: the first view's callback and
    // position stay.
    if (state.isShowing) return;
    _updateCoin = std::move(updateCoin);
    if (Engine::RectTransform* rect = Rect()) {
        rect->SetAnchoredPosition({0, 0});
        // Over the view that just opened.
        rect->SetAsLastSibling();
    }
    // Listeners run before isShowing is set, so one that asks IsShowing still gets false.
    OnMoveIn.Invoke();
    state.isShowing = true;
    if (Engine::RectTransform* layout = buttonsLayout.Get()) {
        const Engine::Vector2 at = layout->AnchoredPosition();
        // Each axis is decided alone: from (40, -60), x = 0 and y = 25 give (40, -25).
        layout->SetAnchoredPosition({x > 0 ? x : at.x, y > 0 ? -y : at.y});
    }
}

void GameCenterContainer::MoveOut() {
    // Dropped first, so a later focus gain cannot call into a view that has closed.
    _updateCoin = nullptr;
    if (Engine::RectTransform* rect = Rect()) rect->SetAnchoredPosition({OffScreenX, 0});
    OnMoveOut.Invoke();
    GameContext::Current().gameCenter.isShowing = false;
}

void GameCenterContainer::ShowGameCenter(int tabIndex) {
    if (_startActivity) return;
    try {
        Engine::JavaClass activity(ActivityName);
        activity.CallStatic("startThisActivity", Engine::JavaType::Void,
                            {Engine::JavaValue::Object(Engine::JavaBridge::Get().CurrentActivity()),
                             Engine::JavaValue::Int(tabIndex),
                             Engine::JavaValue::String(tabIndex != 0 ? "logo_prompt" : "")});
    } catch (const Engine::JavaBridgeError&) {
        // Without the screen the buttons do nothing; the click is not retried.
        Engine::Log::Warning("GameCenterContainer: the game-center screen could not be started");
        return;
    }
    Engine::Log::Info("start");
    // Set only once the call has returned without a bridge error; after a failure it stays false
    // and a later click can try again.
    _startActivity = true;
}

void GameCenterContainer::UpdateRankingScore(int score) { PlayerPrefsTools::SetData(PlayerPrefsTools::RankingScore, score); }

void GameCenterContainer::OnApplicationFocus(bool focused) {
    if (focused) {
        // Cleared before the events, so a GameResume listener may start the screen again. The
        // events below follow any focus gain while the panel shows, not just a return from the
        // screen.
        _startActivity = false;
        if (GameContext::Current().gameCenter.isShowing) {
            GameResume.Invoke();
            // The screen may have credited gold under the shared key: the view shows it.
            if (_updateCoin) _updateCoin();
        }
    } else if (_startActivity) {
        OpenGameCenter.Invoke();
    }
}

void GameCenterContainer::OnDestroy() {
    GameCenterState& state = GameContext::Current().gameCenter;
    // Only the container that holds the slot empties it; destroying another one leaves the current
    // panel's state alone.
    if (state.container.Get() == this) {
        state.container.Reset();
        state.isShowing = false;
    }
}

}  // namespace Game

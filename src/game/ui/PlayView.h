// The screen of a level being played: level caption, gold, the ink left (a bar with the
// two- and three-crown limits marked on it, and a percentage), the three crowns a win
// would give now, the pen picture that follows the finger and rocks while a line is
// drawn, the pointing finger that invites the first stroke, the three-second count-down
// after the pouring, and an opening transition. Its buttons: a hint for a rewarded
// video, home, restart and (when hint recording is on) saving the drawn lines as the
// level's hint.
//
// The crown icons follow the award's own rule (GameControl::CheckCrown): a crown is
// lost when the ink reaches its limit. Each lift of the finger and the end of the level
// take the ink from the line drawer, the number the award reads, so a stroke thrown
// away for a traced hint gives its ink (and its crowns) back.
//
// Opened by the flow controller at Start and handed the level with SetMap; reused for
// every later level.
#pragma once

#include <array>
#include <functional>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITween.h"
#include "game/core/EventData.h"
#include "game/level/MapElement.h"
#include "game/ui/CrownItem.h"
#include "game/ui/UIMediator.h"

namespace Game {

class PlayView : public UIMediator {
public:
    static constexpr int CountDownSeconds = 3;

    // --- bound elements ---
    Engine::Ref<Engine::Slider> sldLine;
    Engine::Ref<Engine::RectTransform> rtfBg;
    Engine::Ref<Engine::RectTransform> crown2Node;
    Engine::Ref<Engine::RectTransform> crown3Node;
    Engine::Ref<Engine::RectTransform> groupPaintBrush;
    Engine::Ref<Engine::Image> picPen;
    Engine::Ref<Engine::Button> btnSavePromptLine;
    Engine::Ref<Engine::Button> btnPrompt;
    Engine::Ref<Engine::Button> btnHome;
    Engine::Ref<Engine::Button> btnRestart;
    Engine::Ref<Engine::Text> lblSliderValue;
    Engine::Ref<Engine::Text> lblLevel;
    Engine::Ref<Engine::GameObject> groupOutTime;
    Engine::Ref<Engine::Text> lblOutTime;
    Engine::Ref<Engine::GameObject> finger;
    Engine::Ref<Engine::Text> lblGoldValue;
    Engine::Ref<Engine::UITween> tsMask;
    Engine::Ref<Engine::GameObject> mask;
    std::array<CrownItem, 3> crownItem;

    // --- state ---
    Engine::Ref<MapElement> nowMap;
    bool isCanClickBtn = false;
    float lineLength = 0;
    float maxLineLength = 0;
    bool isRight = true;
    float minAngle = 315;
    float maxAngle = 340;
    int outTime = CountDownSeconds;
    std::function<void()> callBack;

    // A new level: ink, crowns and count-down reset, crown limits marked on the bar.
    void SetMap(MapElement* map);
    // The final count: shows 3, 2, 1 a second apart, hides, then runs callBack. Nothing
    // runs while the view is inactive.
    void OnOutTime(std::function<void()> callBack);
    // The pen picture and, with it, the flow controller's mask object.
    void SetPaintBrushActive(bool isActive);
    void SetFingerActive(bool isActive);
    // Enables or disables the home, restart and hint buttons.
    void SetBtnState(bool isEnable);
    // The paid hint: only while the buttons are enabled.
    void StartPrompt();
    // Rocks the pen by twice v, between minAngle and maxAngle.
    void RotatePaint(float v);

    bool IsCountingDown() const { return outTimeRoutine.IsRunning(); }
    // The crown limits of the level shown (ink for 1, 2 and 3 crowns).
    float CrownLimit(int crowns) const;
    // The crowns a win would give for the ink shown (GameControl::CheckCrown, the
    // award's rule); the crown icons show this many.
    int CrownsForInk() const;
    // The pen's angle about the screen normal, 0 to 360.
    float PaintAngle() const;

    // Dispatcher handlers (gold for the view's life, the others while it is open).
    void OnGoldChange(const EventData& data);
    void OnDrawingLine(const EventData& data);
    void OnTouchPosition(const EventData& data);
    void OnStartTouch(const EventData& data);
    void OnEndTouch(const EventData& data);
    void OnRotatePaint(const EventData& data);
    void OnShowPromptFinger(const EventData& data);
    void OnViewVideo(const EventData& data);
    void OnRefreshGameState(const EventData& data);

    void BindElement() override;
    void OnRegister() override;
    void OnUnRegister() override;
    void OnOpen() override;
    // Back: like the home button (to the start menu through the fade; nothing once the
    // level has ended and the buttons are off).
    Engine::Button* BackButton() const override { return btnHome.Get(); }
    void OnClose() override;
    void OnDestroy() override;

private:
    void RefreshSlider();
    void ShowCrowns();
    // Takes the ink from the line drawer (when there is one) and refreshes the bar.
    void SyncInk();
    void ShowGold();
    void PlacePaintBrush(Engine::Vector2 rootPoint);
    int LevelNumber() const;
    void OnPromptClick();
    void OnHomeClick();
    void OnRestartClick();
    void OnSavePromptLineClick();

    Engine::Coroutine CountDown();
    Engine::Coroutine HideMaskAfter(float seconds);

    Engine::CoroutineHandle outTimeRoutine;
    float crown2Limit = 0;
    float crown3Limit = 0;
    bool goldSubscribed = false;
};

}  // namespace Game

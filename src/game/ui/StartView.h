// The start menu ("Prefabs/UI/StartView"): title, gold balance, the start button (plays
// the selected level), the level list, the shop (also through the "+" beside the gold),
// the lucky wheel (its free spin once a calendar day: TurntableView::OfferDailySpin)
// and the sound switch. The sound switch is stored under "Option_Sound_"
// and drives music and effects together. The small "Rate us" button opens the rate and
// feedback panel (RateSystem::RatePanelController).
//
// The middle of the screen holds the menu pour (the cup the chosen water pours into,
// GameControl::mainCoffeeAni): the element "MenuPour" marks that area (MenuPourArea()),
// and its "picMenuPour" draws the pour's camera there, over the menu's sky and under its
// buttons, so the flower and the water keep their full colours. Until a menu pour is
// set on the flow controller, a still picture of the cup with the chosen flower stands
// there ("picMenuCup").
#pragma once

#include <functional>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "game/core/EventData.h"
#include "game/ui/UIMediator.h"

namespace Engine {
class Button;
class CameraImage;
class Image;
class RectTransform;
class Text;
}  // namespace Engine

namespace Game {

class StartView : public UIMediator {
public:
    // Seconds between the start button and the menu closing (the fade is black by then).
    static constexpr float CloseDelay = 0.5f;

    // The cross-promotion container and the promotion videos, when the game has them:
    // moved in / started while the menu is open, out / stopped when it closes.
    struct PromotionHooks {
        // x, y and the action that makes the wallet announce the stored gold again.
        std::function<void(float x, float y, std::function<void()> coinUpdate)> moveIn;
        std::function<void()> moveOut;
        std::function<void()> startVideo;
        std::function<void()> stopVideo;
    };
    static PromotionHooks& Promotion();

    bool isSound = true;

    void BindElement() override;
    void OnOpen() override;
    // Back on the start menu leaves the game (a clean quit of the frame loop).
    bool OnBack() override;
    void OnClose() override;
    void ToCloseMenu() override;
    void OnDestroy() override;

    // Toggles the sound switch, applies and stores it.
    void OnSoundClick();
    // Music and effects follow isSound; the button shows it.
    void ApplySound();

    // Horizontal distance between the round buttons of the bottom row.
    static constexpr float BottomRowStep = 230;

    // The screen area the menu pour fills.
    Engine::RectTransform* MenuPourArea() const { return menuPour.Get(); }
    // Where the menu pour's camera is drawn (inside MenuPourArea()).
    Engine::CameraImage* MenuPourPicture() const { return picMenuPour.Get(); }

private:
    void OnStartGame();
    void OnLevel();
    void OnShop();
    void OnTurntable();
    void OnRate();
    void OnGoldChange(const EventData& data);
    void ShowGold(int gold);
    void ShowMenuCup();
    // The selected level on the start button.
    void ShowStartLevel();
    // Spreads the round buttons that are shown evenly along their row.
    void LayoutBottomRow();
    Engine::Coroutine CloseLater();

    Engine::Ref<Engine::Button> btnStartGame;
    Engine::Ref<Engine::Button> btnLevel;
    Engine::Ref<Engine::Button> btnSound;
    Engine::Ref<Engine::Button> btnShop;
    Engine::Ref<Engine::Button> btnTurntable;
    Engine::Ref<Engine::Button> btnRate;
    Engine::Ref<Engine::Button> AddGold;
    Engine::Ref<Engine::Text> lblGoldValue;
    Engine::Ref<Engine::Text> lblStartLevel;
    Engine::Ref<Engine::RectTransform> menuPour;
    Engine::Ref<Engine::CameraImage> picMenuPour;
    Engine::Ref<Engine::GameObject> picMenuCup;
    Engine::Ref<Engine::Image> picMenuFlower;
    Engine::Ref<Engine::Image> picMenuWater;
    bool goldListening = false;
};

}  // namespace Game

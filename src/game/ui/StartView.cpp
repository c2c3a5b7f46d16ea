/*
 * Drives the start menu: it binds the buttons, shows the gold, the selected level and the cup, and
 * routes taps to the game, the other views and the sound setting. BindElement runs the one-time
 * setup, including the gold listener, while OnOpen refreshes what may have changed since the last
 * visit. The level list and the shop replace the menu once they have opened, whereas the wheel and
 * the rate panel lie over it. The cup is either a live pour owned by GameControl or a still
 * picture made from the selected flower and water.
 */
#include "game/ui/StartView.h"

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CameraImage.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameContext.h"
#include "game/core/GameControl.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/data/SaveNotice.h"
#include "game/services/RatePanelController.h"
#include "game/ui/LoadMask.h"
#include "game/ui/TurntableView.h"
#include "game/ui/UIManager.h"

namespace Game {

INKBLOOM_REGISTER_VIEW(StartView);

namespace {

// A view that another part of the game provides may not be in this build yet.
bool IsViewInGame(std::string_view viewName) {
    // HasInstance is asked first, so a game without a UI manager simply counts as having no such
    // view.
    const UIManager* ui = UIManager::HasInstance() ? UIManager::Instance() : nullptr;
    if (!ui) return false;
    for (const auto& [view, cls] : ui->RegisteredTypes()) {
        // The name must be registered and its class must be found too; a name that maps to an
        // unknown class counts as absent, and its button is hidden.
        if (view == viewName) return UIMediator::FindViewClass(cls) != nullptr;
    }
    return false;
}

void ShowButtonIf(Engine::Button* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

}  // namespace

StartView::PromotionHooks& StartView::Promotion() { return GameContext::Current().startViewPromotion; }

void StartView::BindElement() {
    UIMediator::BindElement();
    btnStartGame = FindComponet<Engine::Button>("btnStartGame");
    btnLevel = FindComponet<Engine::Button>("btnLevel");
    btnSound = FindComponet<Engine::Button>("btnSound");
    btnShop = FindComponet<Engine::Button>("btnShop");
    btnTurntable = FindComponet<Engine::Button>("btnTurntable");
    btnRate = FindComponet<Engine::Button>("btnRate");
    AddGold = FindComponet<Engine::Button>("AddGold");
    lblGoldValue = FindComponet<Engine::Text>("lblGoldValue");
    lblStartLevel = FindComponet<Engine::Text>("lblStartLevel");
    menuPour = FindComponet<Engine::RectTransform>("MenuPour");
    picMenuPour = FindComponet<Engine::CameraImage>("picMenuPour");
    picMenuCup = FindElement("picMenuCup");
    picMenuFlower = FindComponet<Engine::Image>("picMenuFlower");
    picMenuWater = FindComponet<Engine::Image>("picMenuWater");

    // The stored choice is read before ApplySound, which pushes isSound to the sound manager and
    // picks the button's picture. btnSound must already be bound by then, or the picture would not
    // follow.
    isSound = PlayerPrefsTools::GetBool(PlayerPrefsTools::Option_Sound, true);
    ApplySound();

    SetBtnFunc(btnStartGame.Get(), [this] { OnStartGame(); });
    SetBtnFunc(btnLevel.Get(), [this] { OnLevel(); });
    SetBtnFunc(btnShop.Get(), [this] { OnShop(); });
    SetBtnFunc(AddGold.Get(), [this] { OnShop(); });
    SetBtnFunc(btnTurntable.Get(), [this] { OnTurntable(); });
    SetBtnFunc(btnSound.Get(), [this] { OnSoundClick(); });
    SetBtnFunc(btnRate.Get(), [this] { OnRate(); });

    // Added here and removed in OnDestroy, so the gold label follows the wallet for the life of
    // the view and not just for one opening.
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_GoldChange, EventHandler::Bind(this, &StartView::OnGoldChange));
    goldListening = true;
}

void StartView::OnDestroy() {
    // The flag pairs the removal with an addition that really happened: a view destroyed before
    // BindElement ran has no listener to take away.
    if (goldListening) {
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_GoldChange,
                                                          EventHandler::Bind(this, &StartView::OnGoldChange));
        goldListening = false;
    }
    UIMediator::OnDestroy();
}

void StartView::OnOpen() {
    UIMediator::OnOpen();
    ShowGold(GameManager::Instance().Gold());
    if (GameControl::HasInstance()) GameControl::Instance()->ClearGame();
    // Visibility is settled for the shop and wheel buttons first, because LayoutBottomRow below
    // spaces out just those that are active.
    ShowButtonIf(btnShop.Get(), IsViewInGame(AssetsMgr::ShopView));
    ShowButtonIf(AddGold.Get(), IsViewInGame(AssetsMgr::ShopView));
    ShowButtonIf(btnTurntable.Get(), IsViewInGame(AssetsMgr::TurntableView));
    LayoutBottomRow();
    ShowMenuCup();
    ShowStartLevel();
    SaveNotice::ShowIfUnsaved();

    const PromotionHooks& promotion = Promotion();
    if (promotion.moveIn) {
        // The amount is 0 because the call is wanted for its announcement; another number would
        // change the balance.
        promotion.moveIn(-1, -1, [] { GameManager::Instance().DoConsume(ItemType::Gold, 0, false); });
    }
    if (promotion.startVideo) promotion.startVideo();
}

void StartView::OnClose() {
    UIMediator::OnClose();
    const PromotionHooks& promotion = Promotion();
    // Each hook is optional and tested on its own, since calling an empty std::function throws.
    if (promotion.moveOut) promotion.moveOut();
    if (promotion.stopVideo) promotion.stopVideo();
}

void StartView::ToCloseMenu() {
    UIMediator::ToCloseMenu();
    // Counterpart of the ShowMainCoffeeAni(true) in ShowMenuCup: the pour is switched off once the
    // menu is left.
    if (GameControl::HasInstance()) GameControl::Instance()->ShowMainCoffeeAni(false);
}

void StartView::ShowMenuCup() {
    GameControl* control = GameControl::HasInstance() ? GameControl::Instance() : nullptr;
    // One flag decides between the two cups, so the still picture and the live pour are switched
    // in opposite directions and do not show together.
    const bool pourAttached = control && control->mainCoffeeAni;
    if (Engine::GameObject* still = picMenuCup.Get()) still->SetActive(!pourAttached);
    if (Engine::CameraImage* picture = picMenuPour.Get()) {
        // The camera is assigned before the picture is activated, and cleared when no pour is
        // attached, so the picture keeps no camera from an earlier visit.
        picture->camera = pourAttached ? control->coffeeAniCamera.Get() : nullptr;
        picture->gameObject()->SetActive(pourAttached);
    }
    if (pourAttached) {
        // Back on the menu: the cup is emptied and poured again.
        control->ShowMainCoffeeAni(true);
        return;
    }
    // From here on the still cup is showing and is dressed from the selected items. Where the
    // module, a selection or an image is absent, that part keeps the look it had.
    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    if (!items) return;
    const auto flower = items->GetSelectData(ItemTempType::Flower);
    if (Engine::Image* picture = picMenuFlower.Get(); picture && flower)
        picture->SetSprite(std::string(AssetsMgr::TexturePath) + flower->Data().Icon());
    const auto water = items->GetSelectData(ItemTempType::Water);
    if (Engine::Image* picture = picMenuWater.Get(); picture && water) {
        // For water the Icon text is a hex colour, while for a flower it is a sprite name. A fully
        // opaque colour, alpha 1, ends up at 0.85.
        Engine::Color colour = CommonTools::HexToColor(water->Data().Icon());
        colour.a *= 0.85f;  // the stem shows through the water
        picture->color = colour;
    }
}

void StartView::ShowStartLevel() {
    Engine::Text* label = lblStartLevel.Get();
    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    if (label && levels) label->SetText("Level " + std::to_string(levels->NowSelectLevel()));
}

void StartView::LayoutBottomRow() {
    std::vector<Engine::RectTransform*> shown;
    // The order of this list is the order from left to right. A button that is missing or inactive
    // takes no slot, so the rest close the gap.
    for (const auto& button : {btnLevel, btnShop, btnTurntable}) {
        Engine::Button* b = button.Get();
        if (!b || !b->gameObject()->ActiveSelf()) continue;
        if (auto* rect = dynamic_cast<Engine::RectTransform*>(b->transform())) shown.push_back(rect);
    }
    // Centres the row on x = 0. Three buttons start at -230 * 2 / 2 = -230 and stand at -230, 0
    // and 230; two stand at -115 and 115; a single one stands at 0. The empty case is split off
    // because size() is unsigned and 0 - 1 would wrap to a huge number.
    const float first = -BottomRowStep * static_cast<float>(shown.empty() ? 0 : shown.size() - 1) / 2.0f;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The height set in the layout is kept; just x is replaced.
        const Engine::Vector2 at = shown[i]->AnchoredPosition();
        shown[i]->SetAnchoredPosition({first + BottomRowStep * static_cast<float>(i), at.y});
    }
}

void StartView::OnStartGame() {
    CommonTools::PlayButtonSound();
    // The change to the Load state is sent at once, while the menu itself stays for CloseDelay
    // seconds, so the player does not see it vanish ahead of the fade.
    SendEvent(EventNameList::Event_RefreshGameState, GameState::Load);
    StartCoroutine(CloseLater());
}

Engine::Coroutine StartView::CloseLater() {
    co_await Engine::WaitForSeconds(CloseDelay);
    ToCloseMenu();
}

// A view that fails to open (UIManager logs why) leaves the menu up rather than an empty
// screen.
void StartView::OnLevel() {
    CommonTools::PlayButtonSound();
    // The callback runs under the load mask and holds a Ref in place of a bare this. The Ref is
    // tested after OpenUI, so ToCloseMenu is called just when the menu can still be reached.
    const Engine::Ref<StartView> self(this);
    LoadMask::Load([self] {
        if (UIManager::Instance()->OpenUI(AssetsMgr::LevelView, GameConfigs::ResourcesPath_UI) && self) self->ToCloseMenu();
    });
}

void StartView::OnShop() {
    CommonTools::PlayButtonSound();
    const Engine::Ref<StartView> self(this);
    // Same order as in OnLevel: open first, close the menu on success.
    LoadMask::Load([self] {
        if (UIManager::Instance()->OpenUI(AssetsMgr::ShopView, GameConfigs::ResourcesPath_UI) && self) self->ToCloseMenu();
    });
}

void StartView::OnTurntable() {
    CommonTools::PlayButtonSound();
    // The wheel closes only itself, so the menu stays open beneath it. Its free spin
    // from here is once a day; later spins are by video.
    LoadMask::Load([] {
        auto* wheel = dynamic_cast<TurntableView*>(UIManager::Instance()->OpenUI(AssetsMgr::TurntableView, GameConfigs::ResourcesPath_UI));
        // The offer follows the opening because TurntableView::OnOpen clears dailySpin; made
        // earlier, it would be lost.
        if (wheel) wheel->OfferDailySpin();
    });
}

// The panel lies over the menu on its own canvas; the menu stays open beneath it.
void StartView::OnRate() {
    CommonTools::PlayButtonSound();
    RateSystem::RatePanelController::ShowPanel({}, {}, {}, {});
}

void StartView::OnSoundClick() {
    // Flipped first, since ApplySound and the store below both read the new value.
    isSound = !isSound;
    ApplySound();
    PlayerPrefsTools::SetData(PlayerPrefsTools::Option_Sound, isSound);
}

void StartView::ApplySound() {
    if (PlaySoundManager* sound = PlaySoundManager::Instance.Get()) {
        sound->SetMusic(isSound);
        sound->SetSound(isSound);
    }
    if (Engine::Button* button = btnSound.Get()) {
        if (auto* image = button->GetComponent<Engine::Image>()) {
            image->SetSprite(std::string(AssetsMgr::TexturePath) + (isSound ? "UI_Icon_SY_01" : "UI_Icon_SY_02"));
        }
    }
}

void StartView::OnGoldChange(const EventData& data) {
    // An event that carries an int gives the balance directly; one without it makes the view ask
    // GameManager, so the label is refreshed either way.
    if (const int* gold = data.TryGet<int>()) {
        ShowGold(*gold);
    } else {
        ShowGold(GameManager::Instance().Gold());
    }
}

void StartView::ShowGold(int gold) {
    if (Engine::Text* label = lblGoldValue.Get()) label->SetText(std::to_string(gold));
}

bool StartView::OnBack() {
    Engine::Log::Info("StartView: Back leaves the game");
    Engine::Scene::Active().RequestQuit();
    return true;
}

}  // namespace Game

/*
 * Runs the result screen: crowns, gold, level label, a rewarded-video offer and the ways out. On
 * opening, BuildRewardPool collects weighted candidates and ChooseOffer draws one, leaving it in
 * hasOffer, videoRewardItem and rewardGoldValue. A press on the offer asks for an ad and sets
 * isClickVideo; the OnViewVideo event then leads to GrantOffer, which books the reward and shows
 * RewardBoxView, or opens the wheel. Crowns arrive separately through SetCrownCount, which needs
 * the elements found by BindElement. The navigation buttons leave through CloseLater or a LoadMask
 * callback.
 */
#include "game/ui/ScoreView.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITween.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/SDKManager.h"
#include "game/ads/TRKPoint.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameContext.h"
#include "game/core/GameControl.h"
#include "game/core/GameManager.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/data/ShopDataModule.h"
#include "game/ui/LoadMask.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/RewardViewTools.h"
#include "game/services/RatePanelController.h"
#include "game/ui/UIManager.h"

namespace Game {
namespace {

using Tools = RewardViewTools;

// A candidate without a ticket can never be drawn, so it stays out of the pool.
void AddTickets(std::vector<ScoreView::PoolEntry>& pool, int value, int tickets) {
    if (tickets > 0) pool.push_back({value, tickets});
}

// Keeps the pool's order, so an index drawn from these weights is also an index into the pool.
std::vector<int> WeightsOf(const std::vector<ScoreView::PoolEntry>& pool) {
    std::vector<int> weights;
    weights.reserve(pool.size());
    for (const ScoreView::PoolEntry& entry : pool) weights.push_back(entry.weight);
    return weights;
}

}  // namespace

INKBLOOM_REGISTER_VIEW(ScoreView);

// The hooks belong to the current GameContext, not to a view, so they can be set while no score
// view exists.
ScoreView::PromotionHooks& ScoreView::Promotion() { return GameContext::Current().scoreViewPromotion; }

void ScoreView::BindElement() {
    UIMediator::BindElement();
    for (int i = 0; i < 3; ++i) {
        // Element names count from 1 while crownArray counts from 0: index 0 holds CrownItem1,
        // picCrownBg1 and picCrown1.
        const std::string n = std::to_string(i + 1);
        CrownItem& crown = crownArray[static_cast<std::size_t>(i)];
        crown.objItem = FindElement("CrownItem" + n);
        crown.objCrownBg = FindElement("picCrownBg" + n);
        crown.objCronwIcon = FindElement("picCrown" + n);
    }
    // The scale tweens in hierarchy order; the template puts the three crown icons first.
    crownTwns.clear();
    for (Engine::UITween* tween : ViewComponent()->GetComponentsInChildren<Engine::UITween>()) {
        if (tween->kind == Engine::UITween::Kind::Scale) crownTwns.emplace_back(tween);
    }
    // CrownAnimation pairs crown i with crownTwns[i] by position alone. This check reports a
    // template whose order breaks that; it does not reorder the list.
    for (std::size_t i = 0; i < crownArray.size(); ++i) {
        Engine::GameObject* icon = crownArray[i].objCronwIcon.Get();
        if (i >= crownTwns.size() || !icon || crownTwns[i]->gameObject() != icon) {
            Engine::Log::Warning("ScoreView: scale tween " + std::to_string(i) + " is not on crown icon " + std::to_string(i + 1));
        }
    }

    lblLevel = FindComponet<Engine::Text>("lblLevel");
    btnNextLevel = FindComponet<Engine::Button>("btnNextLevel");
    btnReStart = FindComponet<Engine::Button>("btnReStart");
    btnHome = FindComponet<Engine::Button>("btnHome");
    btnLevel = FindComponet<Engine::Button>("btnLevel");
    lblGoldValue = FindComponet<Engine::Text>("lblGoldValue");
    GroupVideoReward = FindElement("GroupVideoReward");
    btnVideoReward = FindComponet<Engine::Button>("btnVideoReward");
    RewardGold = FindElement("RewardGold");
    lblRewardGoldValue = FindComponet<Engine::Text>("lblRewardGoldValue");
    RewardWater = FindElement("RewardWater");
    picRewardWater = FindComponet<Engine::Image>("picRewardWater");
    RewardFlower = FindElement("RewardFlower");
    picRewardFlower = FindComponet<Engine::Image>("picRewardFlower");
    RewardPen = FindElement("RewardPen");
    picRewardPen = FindComponet<Engine::Image>("picRewardPen");
    RewardTurntable = FindElement("RewardTurntable");
    GroupFree = FindElement("GroupFree");
    lblRewardItemPrice = FindComponet<Engine::Text>("lblRewardItemPrice");
    AddGold = FindComponet<Engine::Button>("AddGold");
    btnShop = FindComponet<Engine::Button>("btnShop");

    SetBtnFunc(btnNextLevel.Get(), [this] { OnNextLevelClick(); });
    SetBtnFunc(btnReStart.Get(), [this] { OnRestartClick(); });
    SetBtnFunc(btnHome.Get(), [this] { OnHomeClick(); });
    SetBtnFunc(btnLevel.Get(), [this] { OnFadeTo(AssetsMgr::LevelView); });
    SetBtnFunc(AddGold.Get(), [this] { OnFadeTo(AssetsMgr::ShopView); });
    SetBtnFunc(btnShop.Get(), [this] { OnFadeTo(AssetsMgr::ShopView); });
    SetBtnFunc(btnVideoReward.Get(), [this] { OnVideoRewardClick(); });

    // Held from binding until OnDestroy, whereas the OnViewVideo listener is held between
    // OnRegister and OnUnRegister.
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_GoldChange,
                                                   EventHandler::Bind(this, &ScoreView::OnGoldChange));
    goldSubscribed = true;
}

void ScoreView::OnRegister() {
    UIMediator::OnRegister();
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::OnViewVideo, EventHandler::Bind(this, &ScoreView::OnViewVideo));
}

void ScoreView::OnUnRegister() {
    UIMediator::OnUnRegister();
    if (const auto& hide = Promotion().hideAdBar) hide();
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::OnViewVideo,
                                                      EventHandler::Bind(this, &ScoreView::OnViewVideo));
}

void ScoreView::OnDestroy() {
    // The flag pairs the removal with BindElement, so a view destroyed before it was bound removes
    // nothing.
    if (goldSubscribed) {
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_GoldChange,
                                                          EventHandler::Bind(this, &ScoreView::OnGoldChange));
        goldSubscribed = false;
    }
    UIMediator::OnDestroy();
}

void ScoreView::OnOpen() {
    UIMediator::OnOpen();
    if (GameControl::HasInstance()) GameControl::Instance()->ClearGame();
    ShowGold();
    if (lblLevel) lblLevel->SetText("Level " + std::to_string(Tools::PlayedLevel()));

    // A video left pending by an earlier opening belongs to an offer that is gone.
    isClickVideo = false;
    // The pool has to be rebuilt first: ChooseOffer reads both poolList and goldMode, and items
    // gained since the last opening must drop out.
    BuildRewardPool();
    ChooseOffer();

    // Comes after ChooseOffer because only active elements replay, and that call decides which
    // offer elements are active.
    Tools::ReplayActiveTweens(ViewComponent());

    // The stored key is what ends the asking; OfferRatingLater writes it once the panel has been
    // shown.
    if (LevelDataModule::MaxUnLockLevel() >= RateOfferLevel && !PlayerPrefsTools::HasKey(PlayerPrefsTools::RatePanelOffered)) {
        StartCoroutine(OfferRatingLater());
    }

    const PromotionHooks& promotion = Promotion();
    if (promotion.moveIn) {
        // The callback captures nothing, so it does not depend on this view still existing when it
        // runs.
        promotion.moveIn(-1, -1, [] { GameManager::Instance().DoConsume(ItemType::Gold, 0, false); });
    }
    // The bar has a hook of its own: it shows with or without the container beside it.
    if (promotion.showAdBar) promotion.showAdBar();
}

void ScoreView::OnClose() {
    UIMediator::OnClose();
    if (const PromotionHooks& promotion = Promotion(); promotion.moveOut) promotion.moveOut();
}

// Fills poolList with gold amounts when IsGetAllItem holds and with item ids otherwise; the
// returned goldMode tells which. It is also false when the data is missing, so whether there is
// anything to offer has to be read from poolList.
bool ScoreView::BuildRewardPool() {
    poolList.clear();
    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    const auto tables = DataModuleManager::Instance().localModelManager;
    goldMode = false;
    if (!items || !tables) {
        Engine::Log::Warning("ScoreView: no item data; nothing is offered");
        return goldMode;
    }
    if (items->IsGetAllItem()) {
        goldMode = true;
        std::map<int, int> byAmount;  // a later row with the same amount replaces the earlier
        for (const auto& row : tables->GetVideoReward_GoldModelInstance().GetAllElements()) {
            byAmount[row->Gold()] = row->Probability();
        }
        // The map runs in ascending order of amount, so the table's row order does not affect the
        // pool's. Rows of 50 with 10 tickets and then 50 with 30 leave one entry with 30; a last
        // row with 0 tickets takes the amount out.
        for (const auto& [amount, tickets] : byAmount) AddTickets(poolList, amount, tickets);
        return goldMode;
    }
    std::map<int, int> byItem;  // a later row for the same item replaces the earlier
    for (const auto& row : tables->GetVideoReward_ItemModelInstance().GetAllElements()) byItem[row->ItemId()] = row->Probability();
    for (const auto& [itemId, tickets] : byItem) {
        const auto item = items->GetDataByID(itemId);
        if (!item) {
            Engine::Log::Warning("ScoreView: video reward names item " + std::to_string(itemId) + ", which is not in the item table");
            continue;
        }
        // An owned item is no longer a reward, but the wheel stays eligible: GrantOffer opens it
        // and does not mark it as owned.
        if (!item->IsHave() || item->Type() == ItemTempType::Turntable) AddTickets(poolList, itemId, tickets);
    }
    return goldMode;
}

void ScoreView::ShowOfferElement(Engine::GameObject* shown) {
    // With a null argument the existing elements are all hidden, since none of them equals null.
    for (const auto& element : {RewardGold, RewardWater, RewardFlower, RewardPen, RewardTurntable}) {
        Tools::SetActive(element, element.Get() == shown);
    }
}

// Clears the last draw first, since the click and the grant read it. While hasOffer is set, a null
// videoRewardItem means gold, with the amount in rewardGoldValue; otherwise the item is the
// reward. Each failing path leaves hasOffer false and the group hidden.
void ScoreView::ChooseOffer() {
    videoRewardItem.reset();
    rewardGoldValue = 0;
    hasOffer = !poolList.empty();
    Tools::SetActive(GroupVideoReward, hasOffer);
    if (!hasOffer) {
        Engine::Log::Info("ScoreView: no reward has a chance to be offered; the video offer is hidden");
        return;
    }
    const int index = CommonTools::DrawByWeight(WeightsOf(poolList), CommonTools::Random());
    if (index < 0) {  // the pool only holds positive weights
        hasOffer = false;
        Tools::SetActive(GroupVideoReward, false);
        return;
    }
    // A gold amount or an item id, depending on goldMode; the entry itself does not say which.
    const int drawn = poolList[static_cast<std::size_t>(index)].value;

    if (goldMode) {
        rewardGoldValue = drawn;
        ShowOfferElement(RewardGold.Get());
        if (lblRewardGoldValue) lblRewardGoldValue->SetText(std::to_string(drawn));
        Tools::SetActive(GroupFree, false);
        return;
    }

    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    videoRewardItem = items ? items->GetDataByID(drawn) : nullptr;
    if (!videoRewardItem) {  // the pool only holds items of the table
        hasOffer = false;
        Tools::SetActive(GroupVideoReward, false);
        return;
    }
    const auto& row = videoRewardItem->Data();
    // Icon has two uses: a picture name for flowers and pens, and a hex colour string for water.
    switch (videoRewardItem->Type()) {
        case ItemTempType::Flower:
            ShowOfferElement(RewardFlower.Get());
            Tools::ShowIcon(picRewardFlower.Get(), row.Icon());
            break;
        case ItemTempType::Pen:
            ShowOfferElement(RewardPen.Get());
            Tools::ShowIcon(picRewardPen.Get(), row.Icon());
            break;
        case ItemTempType::Water:
            ShowOfferElement(RewardWater.Get());
            if (picRewardWater) picRewardWater->color = CommonTools::HexToColor(row.Icon());
            break;
        case ItemTempType::Turntable:
            ShowOfferElement(RewardTurntable.Get());
            break;
    }
    if (videoRewardItem->Type() == ItemTempType::Turntable) {
        Tools::SetActive(GroupFree, false);
        return;
    }
    const auto shop = DataModuleManager::Instance().GetDataModule<ShopDataModule>();
    const auto entry = shop ? shop->GetDataByItemID(drawn) : nullptr;
    // The price group shows only for an item with a shop entry. It is set both ways because an
    // earlier offer may have left it on.
    Tools::SetActive(GroupFree, static_cast<bool>(entry));
    if (entry && lblRewardItemPrice) lblRewardItemPrice->SetText(std::to_string(entry->Data().Price()));
}

// Looks a ticket up in the same weights the draw uses, without a random number and without
// changing the current offer.
int ScoreView::PoolIndexForTicket(long long ticket) const { return CommonTools::IndexForTicket(WeightsOf(poolList), ticket); }

void ScoreView::SetCrownCount(int crownCount) {
    // Icons from an earlier result would otherwise stay lit: after 3 crowns, a result of 1 must
    // leave two hidden.
    for (const CrownItem& crown : crownArray) Tools::SetActive(crown.objCronwIcon, false);
    // A new count replaces an animation still running.
    if (crownRoutine.IsRunning()) StopCoroutine(crownRoutine);
    // Clamped so that CrownAnimation's index stays inside crownArray: 5 becomes 3, and -1 becomes
    // 0, which lights nothing and plays only the closing sound.
    crownRoutine = StartCoroutine(CrownAnimation(std::clamp(crownCount, 0, static_cast<int>(crownArray.size()))));
}

// Crown i appears at CrownInterval * (i + 1), so three crowns come at 1, 2 and 3 intervals, and
// the LevelPassed sound follows PassedDelay after the last.
Engine::Coroutine ScoreView::CrownAnimation(int crownCount) {
    // Each step waits for its time from the start, so the frames' rounding does not add up.
    const float start = Engine::Time::time;
    // Turns a time since the start into the time left: started at 10.0 with a target of 0.5, a
    // call at 10.2 waits 0.3 seconds.
    auto waitUntil = [start](float seconds) { return Engine::WaitForSeconds(start + seconds - Engine::Time::time); };
    for (int i = 0; i < crownCount; ++i) {
        co_await waitUntil(CrownInterval * static_cast<float>(i + 1));
        const auto index = static_cast<std::size_t>(i);
        Tools::SetActive(crownArray[index].objCronwIcon, true);
        Tools::PlaySound(AssetsMgr::GetCrown);
        // Without a tween the icon still appears, just with no pop-in.
        if (index < crownTwns.size()) {
            if (Engine::UITween* tween = crownTwns[index].Get()) {
                tween->ResetToBeginning();
                tween->PlayForward();
            }
        }
    }
    co_await waitUntil(CrownInterval * static_cast<float>(crownCount) + PassedDelay);
    Tools::PlaySound(AssetsMgr::LevelPassed);
}

void ScoreView::ShowGold() {
    if (lblGoldValue) lblGoldValue->SetText(std::to_string(GameManager::Instance().Gold()));
}

void ScoreView::OnGoldChange(const EventData&) { ShowGold(); }

// --- the video offer ---

void ScoreView::OnVideoRewardClick() {
    // After a grant the group can stay visible until the reward box is dismissed, so a press in
    // that time must do nothing.
    if (!hasOffer) return;
    const bool wheel = videoRewardItem && videoRewardItem->Type() == ItemTempType::Turntable;
    if (wheel) {
        FlurryTools::FlurryLogEvent(BuryingPointList::Video_TurnTableCount);
        SDKManager::LogClickTRK(TRKPoint::AD_turntable_click);
    } else {
        FlurryTools::FlurryLogEvent(BuryingPointList::Video_ScoreClickCount);
        SDKManager::LogClickTRK(TRKPoint::AD_score_click);
    }
    // The click has been logged by now, so it counts even when no ad follows.
    SDKManager* sdk = SDKManager::Instance();
    if (!sdk) {
        Engine::Log::Info("ScoreView: no ad facade for the reward video");
        return;
    }
    // Set only when the ad call reports success, since the flag also makes OnBack refuse to close
    // the view.
    if (sdk->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false)) isClickVideo = true;
}

void ScoreView::OnViewVideo(const EventData& data) {
    // A reward code counts only while this view waits for a video it asked for. The flag drops
    // before the grant, so a repeated event grants nothing.
    if (!Tools::IsVideoReward(data) || !isClickVideo) return;
    isClickVideo = false;
    GrantOffer();
}

void ScoreView::GrantOffer() {
    if (!hasOffer) return;
    hasOffer = false;  // one grant per offer
    if (videoRewardItem && videoRewardItem->Type() == ItemTempType::Turntable) {
        // No reward box follows whose dismissal would hide the group, so it is hidden at once.
        Tools::SetActive(GroupVideoReward, false);
        FlurryTools::FlurryLogEvent(BuryingPointList::Video_TurnTableSucceedCount);
        SDKManager::LogClickTRK(TRKPoint::AD_turntable_succeed);
        // The score view stays open beneath the wheel.
        LoadMask::Load([] { UIManager::Instance()->OpenUI(AssetsMgr::TurntableView, GameConfigs::ResourcesPath_UI); });
        return;
    }
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_ScoreSucceedCount);
    SDKManager::LogClickTRK(TRKPoint::AD_score_scceed);
    std::string icon;
    int kind = RewardGoldKind;
    // Ownership or gold is booked before the box opens, so a box that cannot be shown does not
    // cost the player the reward.
    if (videoRewardItem) {
        videoRewardItem->SetIsHave(true);
        icon = videoRewardItem->Data().Icon();
        // The cast needs ItemTempType to number flower, water and pen as RewardBoxView::Kind does:
        // 0, 1 and 2. The wheel has already returned above.
        kind = static_cast<int>(videoRewardItem->Type());
    } else {
        GameManager::Instance().DoConsume(ItemType::Gold, rewardGoldValue, false);
    }
    // The box is not part of this view and may be dismissed after the view is gone, so the action
    // holds a Ref and tests it instead of capturing this.
    const Engine::Ref<ScoreView> self(this);
    const bool shown = RewardBoxView::Show(icon, kind, rewardGoldValue, [self] {
        if (self) Tools::SetActive(self->GroupVideoReward, false);
    });
    // Show drops the action when it returns false, so the group has to be hidden here.
    if (!shown) Tools::SetActive(GroupVideoReward, false);
}

// --- navigation ---

void ScoreView::OnNextLevelClick() {
    CommonTools::PlayButtonSound();
    if (!GameControl::HasInstance()) return;
    // When NextGame returns false the view stays open and its other buttons remain usable.
    if (GameControl::Instance()->NextGame()) StartCoroutine(CloseLater());
}

void ScoreView::OnRestartClick() {
    CommonTools::PlayButtonSound();
    // The view closes even without a controller, unlike on the next-level button.
    if (GameControl::HasInstance()) GameControl::Instance()->RestartGame();
    StartCoroutine(CloseLater());
}

// Dies with the view's closing: a player who moves on at once is not asked this time.
Engine::Coroutine ScoreView::OfferRatingLater() {
    co_await Engine::WaitForSeconds(RateOfferDelay);
    // Checked again because the key may have been stored during the delay.
    if (PlayerPrefsTools::HasKey(PlayerPrefsTools::RatePanelOffered)) co_return;
    // Stored only when ShowPanel reports success, so a failed attempt is repeated at a later
    // opening.
    if (RateSystem::RatePanelController::ShowPanel({}, {}, {}, {})) PlayerPrefsTools::SetData(PlayerPrefsTools::RatePanelOffered, true);
}

Engine::Coroutine ScoreView::CloseLater() {
    co_await Engine::WaitForSeconds(CloseDelay);
    ToCloseMenu();
}

void ScoreView::OnHomeClick() {
    CommonTools::PlayButtonSound();
    if (GameControl::HasInstance()) GameControl::Instance()->isShowPromptLine = false;
    const Engine::Ref<ScoreView> self(this);
    // The view may be gone by the time the mask runs this; the start view opens either way.
    LoadMask::Load([self] {
        if (self) self->ToCloseMenu();
        if (GameControl::HasInstance()) GameControl::Instance()->ShowMainCoffeeAni(true);
        UIManager::Instance()->OpenUI(AssetsMgr::StartView, GameConfigs::ResourcesPath_UI);
    });
}

void ScoreView::OnFadeTo(std::string_view viewName) {
    CommonTools::PlayButtonSound();
    const Engine::Ref<ScoreView> self(this);
    // A string_view does not own its text, so the name is copied for a callback that may outlive
    // the caller's string.
    const std::string name(viewName);
    LoadMask::Load([self, name] {
        // The next view opens before this one closes, the reverse of the order in OnHomeClick.
        UIManager::Instance()->OpenUI(name, GameConfigs::ResourcesPath_UI);
        if (self) self->ToCloseMenu();
    });
}

bool ScoreView::OnBack() {
    if (isClickVideo) return false;  // the video's outcome is still to come
    return UIMediator::OnBack();
}

}  // namespace Game

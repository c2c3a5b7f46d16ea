/*
 * Offers gold for a rewarded video and pays it out by event. Collect only asks for the ad; the
 * gold is added when OnViewVideo receives an event that RewardViewTools accepts, and the same
 * handler plays the coins and closes the view. Skip closes it without paying. The view hears that
 * event only between OnRegister and OnUnRegister.
 */
#include "game/ui/GetGoldView.h"

#include <string>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameManager.h"
#include "game/data/CommonTools.h"
#include "game/ui/GetGoldTween.h"
#include "game/ui/RewardViewTools.h"

namespace Game {

INKBLOOM_REGISTER_VIEW(GetGoldView);

void GetGoldView::BindElement() {
    UIMediator::BindElement();
    btnCollect = FindComponet<Engine::Button>("btnCollect");
    btnSkip = FindComponet<Engine::Button>("btnSkip");
    SetBtnFunc(btnCollect.Get(), [this] { OnCollect(); });
    SetBtnFunc(btnSkip.Get(), [this] { OnSkip(); });
    // The amount on the offer follows the configured video gold.
    if (auto* amount = FindComponet<Engine::Text>("lblGoldValue")) amount->SetText(std::to_string(GameConfigs::Video_GetGold));
}

void GetGoldView::OnRegister() {
    UIMediator::OnRegister();
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::OnViewVideo, EventHandler::Bind(this, &GetGoldView::OnViewVideo));
}

void GetGoldView::OnUnRegister() {
    UIMediator::OnUnRegister();
    // Names the same object and method as the add in OnRegister; the two must change together, or
    // the listener stays behind.
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::OnViewVideo,
                                                      EventHandler::Bind(this, &GetGoldView::OnViewVideo));
}

void GetGoldView::OnOpen() {
    UIMediator::OnOpen();
    RewardViewTools::ReplayActiveTweens(ViewComponent());
}

void GetGoldView::OnCollect() {
    CommonTools::PlayButtonSound();
    if (SDKManager* sdk = SDKManager::Instance()) {
        // Nothing is paid here, so a video that brings no reward event leaves the gold unchanged
        // and the offer open.
        sdk->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false);
    } else {
        Engine::Log::Info("GetGoldView: no ad facade for the gold video");
    }
}

void GetGoldView::OnSkip() {
    CommonTools::PlayButtonSound();
    ToCloseMenu();
}

void GetGoldView::OnViewVideo(const EventData& data) {
    if (!RewardViewTools::IsVideoReward(data)) return;
    GameManager::Instance().DoConsume(ItemType::Gold, GameConfigs::Video_GetGold, false);
    GetGoldTween::Play("");
    ToCloseMenu();
}

}  // namespace Game

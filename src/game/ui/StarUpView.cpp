/*
 * Runs the offer of a third crown after a win. Opening the view resets the award to two; the
 * collect button asks the SDK for a rewarded video, and a video event that pays lifts both the
 * award and the recorded win to three. The paid video and the skip button both end in CloseView,
 * which hands the award to the score view and closes this one. starNum carries the result from one
 * step to the next.
 */
#include "game/ui/StarUpView.h"

#include <string>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/SDKManager.h"
#include "game/ads/TRKPoint.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"
#include "game/ui/RewardViewTools.h"
#include "game/ui/ScoreView.h"
#include "game/ui/UIManager.h"

namespace Game {

INKBLOOM_REGISTER_VIEW(StarUpView);

void StarUpView::BindElement() {
    UIMediator::BindElement();
    btnCollect = FindComponet<Engine::Button>("btnCollect");
    btnSkip = FindComponet<Engine::Button>("btnSkip");
    SetBtnFunc(btnCollect.Get(), [this] { OnCollect(); });
    SetBtnFunc(btnSkip.Get(), [this] { OnSkip(); });
}

void StarUpView::OnRegister() {
    UIMediator::OnRegister();
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::OnViewVideo, EventHandler::Bind(this, &StarUpView::OnViewVideo));
}

void StarUpView::OnUnRegister() {
    UIMediator::OnUnRegister();
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::OnViewVideo,
                                                      EventHandler::Bind(this, &StarUpView::OnViewVideo));
}

void StarUpView::OnOpen() {
    UIMediator::OnOpen();
    // If the same object is opened again after a paid video it still holds 3, and skipping would
    // then show a crown that was not earned.
    starNum = 2;
    RewardViewTools::ReplayActiveTweens(ViewComponent());
}

void StarUpView::OnCollect() {
    CommonTools::PlayButtonSound();
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_GetStarClickCount, std::to_string(RewardViewTools::PlayedLevel()), true);
    SDKManager::LogClickTRK(TRKPoint::AD_stars_click);
    if (SDKManager* sdk = SDKManager::Instance()) {
        sdk->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false);
    } else {
        Engine::Log::Info("StarUpView: no ad facade for the crown video");
    }
}

void StarUpView::OnSkip() {
    CommonTools::PlayButtonSound();
    CloseView();
}

void StarUpView::OnViewVideo(const EventData& data) {
    // An event that pays nothing, or one that arrives after the close, changes neither the award
    // nor the record.
    if (!RewardViewTools::IsVideoReward(data) || !IsOpened) return;
    starNum = 3;
    // The two-crown win was recorded when this view opened; the third crown is stored at
    // once, before anything else can go wrong.
    if (const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>()) {
        levels->RaiseLastWin(RewardViewTools::PlayedLevel(), starNum);
    } else {
        Engine::Log::Warning("StarUpView: no level data; the third crown is not recorded");
    }
    CloseView();
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_GetStarSucceedCount, std::to_string(RewardViewTools::PlayedLevel()),
                                true);
    SDKManager::LogClickTRK(TRKPoint::AD_stars_succeed);
}

void StarUpView::CloseView() {
    if (!IsOpened) return;  // one close per opening
    // The listener goes and IsOpened falls before the score view opens, so a video event or a tap
    // raised during that call cannot start a second close.
    OnUnRegister();
    IsOpened = false;
    // A null or differently typed result skips the crown count, but the offer still closes.
    if (auto* score = dynamic_cast<ScoreView*>(UIManager::Instance()->OpenUI(AssetsMgr::ScoreView, GameConfigs::ResourcesPath_UI))) {
        score->SetCrownCount(starNum);
    }
    ToCloseMenu();
}

}  // namespace Game

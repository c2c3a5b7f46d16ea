/*
 * Runs ads and analytics from one component that survives scene changes. Startup initializes the
 * SDK and requests the first ads; after that, showing an ad follows one path: check readiness,
 * report the request, register listeners, then show, or load again if nothing was ready. The
 * listeners report what happens to the ad and start the next load. Toasts, the selected level and
 * the reaction to a closed interstitial come from hooks kept in the current GameContext, with a
 * log line standing in for a hook that is not installed.
 */
#include "game/ads/SDKManager.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/NimbrookAdManager.h"
#include "game/ads/TRKPoint.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameContext.h"
#include "game/core/GameTypes.h"

namespace Game {

using Zelko::Library::NimbrookAdManager;

// The current value is passed as the fallback, so a scene without this field keeps the
// constructor's true.
INKBLOOM_REGISTER_COMPONENT(SDKManager, [](SDKManager& c, Engine::FieldReader& f) {
    c.isCanShowBanner = f.Bool("isCanShowBanner", c.isCanShowBanner);
});

std::string_view QuestStatusName(QuestStatus status) {
    switch (status) {
        case QuestStatus::START: return "START";
        case QuestStatus::FINISH: return "FINISH";
    }
    return "";
}

SDKManager::SDKManager() : isCanShowBanner(true) {}

void SDKManager::Awake() {
    // A second manager, for example from reloading a scene that contains one, destroys its whole
    // game object and returns before it can initialize the SDK again.
    if (instance && instance.Get() != this) {
        Engine::DestroyImmediate(gameObject());
        return;
    }
    instance = this;
    gameObject()->SetSurvivesSceneChange(true);
    NimbrookSDK::Init();
    NimbrookSDK::SetPersonalizedAdAgree(true);
}

void SDKManager::Start() {
    NimbrookSDK::LogMainPageShow();
    LoadInterstitialAd();
    LoadRewardAd();
    StartCoroutine(YieldLoadVideo());
}

void SDKManager::OnDestroy() {
    // A duplicate destroyed in Awake also gets here; the comparison stops it from clearing the
    // reference to the surviving manager.
    if (instance.Get() == this) instance.Reset();
}

// Loads before the first wait, then every 30 seconds for as long as the coroutine runs, without
// checking whether an ad is already there. A failed load is thus retried without a failure
// listener.
Engine::Coroutine SDKManager::YieldLoadVideo() {
    for (;;) {
        LoadRewardAd();
        co_await Engine::WaitForSeconds(30);
    }
}

// --- hooks ---

void SDKManager::SetToastHook(std::function<void(const std::string&)> hook) { GameContext::Current().sdkHooks.toast = std::move(hook); }
// Setting an empty function removes the hook, and the close listener goes back to its log line.
void SDKManager::SetInterstitialClosedHook(std::function<void()> hook) { GameContext::Current().sdkHooks.interstitialClosed = std::move(hook); }
void SDKManager::SetSelectedLevelHook(std::function<int()> hook) { GameContext::Current().sdkHooks.selectedLevel = std::move(hook); }

int SDKManager::SelectedLevel() {
    if (const auto& hook = GameContext::Current().sdkHooks.selectedLevel) return hook();
    Engine::Log::Info("SDKManager: no level module is installed; the ad-operation record carries level 0");
    return 0;
}

// --- ads ---

void SDKManager::LoadInterstitialAd() {
    if (GameConfigs::isActiveInterial()) NimbrookAdManager::LoadInterstitialAd();
}

void SDKManager::LoadRewardAd() { NimbrookAdManager::LoadRewardAd(); }

bool SDKManager::IsInterstitialAdReady() { return NimbrookAdManager::IsInterstitialAdReady(); }

bool SDKManager::IsRewardAdReady() { return NimbrookAdManager::IsRewardAdReady(); }

// The status is START whether or not the ad was ready; only the 1 or 0 tells the cases apart. A
// ready interstitial at level 7 gives "START", "1", "INTERSTITIAL" and "7".
void SDKManager::RecordAdOperation(bool ready, ADVType kind) {
    logDebugAdOperation("", std::string(QuestStatusName(QuestStatus::START)), ready ? 1 : 0,
                        std::string(ADVTypeName(kind)), SelectedLevel());
}

void SDKManager::ShowInterstitialAd() {
    // With interstitials switched off, nothing is reported either, so request counts cover only
    // active configurations.
    if (!GameConfigs::isActiveInterial()) return;
    // Readiness is read once, so the reported request and the branch taken below agree.
    const bool ready = NimbrookAdManager::IsInterstitialAdReady();
    LogByFlurry(BuryingPointList::Show_interstitial_request);
    LogClickTRK(TRKPoint::Show_interstitial_request);
    LogByBranch(BuryingPointList::Show_interstitial_request);
    NimbrookSDK::OnInterstitialRequest("", ready);
    if (!ready) {
        // The play counter stays as it is, so the next check asks again.
        LoadInterstitialAd();
        RecordAdOperation(false, ADVType::INTERSTITIAL);
        return;
    }
    // The listeners can run after this component is gone, so they hold a Ref and test it before
    // calling a method. Reports and hooks need no component and run regardless.
    const Engine::Ref<SDKManager> self(this);
    // Registered before the show call so that its callbacks find these listeners in place.
    NimbrookAdManager::SetShowInterstitialAdListener(
        [] {
            LogByFlurry(BuryingPointList::ShowInterstitial);
            LogByBranch(BuryingPointList::ShowInterstitial);
            LogClickTRK(TRKPoint::show_interstitial);
        },
        [] { NimbrookSDK::OnInterstitialClick(""); },
        [self] {
            if (self) self->LoadInterstitialAd();
            if (const auto& closed = GameContext::Current().sdkHooks.interstitialClosed) {
                closed();
            } else {
                Engine::Log::Info(
                    "SDKManager: interstitial closed; no flow manager is installed to reset \"GameTimes_Intersti\"");
            }
            NimbrookSDK::OnInterstitialClose("");
        });
    NimbrookSDK::OnInterstitialShow("");
    RecordAdOperation(true, ADVType::INTERSTITIAL);
    NimbrookAdManager::ShowInterstitialAd();
}

// Both arguments are ignored. The result says only that a show was requested: true does not mean
// the player earned the reward, which is announced later through the OnViewVideo event.
bool SDKManager::ShowRewardAd(TRKPoints::ADTrigger, bool) {
    LoadRewardAd();
    const bool ready = IsRewardAdReady();
    NimbrookSDK::OnRewardRequest("", ready);
    if (ready) {
        const Engine::Ref<SDKManager> self(this);
        NimbrookAdManager::SetShowRewardAdListener(
            [] { NimbrookSDK::OnRewardShow(""); },
            [] { NimbrookSDK::OnRewardClick(""); },
            [self] {
                // The closed ad has been used up, so the next one is requested at once instead of
                // waiting for the 30-second loop.
                if (self) self->LoadRewardAd();
                NimbrookSDK::OnRewardClose("");
            },
            [] {
                // Game code listening for OnViewVideo grants the reward from here; closing the ad
                // alone does not raise this event.
                EventDispatcher::Instance().InvokeTrigger(EventNameList::OnViewVideo, VideoCallBack::Reward);
                NimbrookSDK::OnRewardFinish("");
            });
        NimbrookSDK::OnRewardOpen("");
        RecordAdOperation(true, ADVType::REWARD);
        NimbrookAdManager::ShowRewardAd();
        return true;
    }
    if (const auto& toast = GameContext::Current().sdkHooks.toast) {
        toast(GameConfigs::Tips_NoneVideo);
    } else {
        Engine::Log::Info("SDKManager: no toast overlay is installed to show \"" + GameConfigs::Tips_NoneVideo + "\"");
    }
    // Asks again after the failed attempt, so a later tap may find an ad; the record then carries
    // result "0".
    LoadRewardAd();
    RecordAdOperation(false, ADVType::REWARD);
    return false;
}

Engine::Rect SDKManager::BannerScreenRect(int screenWidth, int screenHeight) {
    return Zelko::Library::NimbrookAdManager::BannerScreenRect(screenWidth, screenHeight);
}

void SDKManager::LoadBannerAd() {
    if (!GameConfigs::isActiveBanner()) return;
    NimbrookSDK::OnBannerRequest("", isBannerReady);
    // Once a load has succeeded, later calls skip loading and only apply the current visibility.
    if (isBannerReady) {
        ShowBannerAD();
        return;
    }
    const Engine::Ref<SDKManager> self(this);
    NimbrookAdManager::SetLoadBannerAdListener(
        [self] {
            if (self) self->OnLoadBannerSuccessCallBack();
        },
        [self](const std::string& info) {
            if (self) self->OnLoadBannerFailCallBack(info);
        });
    NimbrookAdManager::LoadBannerAd();
}

void SDKManager::ShowBannerAD() {
    if (!GameConfigs::isActiveBanner()) return;
    // isCanShowBanner is checked at show time, so a banner that finishes loading while the flag is
    // false is hidden instead of appearing.
    if (isCanShowBanner) {
        NimbrookAdManager::ShowBannerAd(BannerAdPosition::BOTTOM);
    } else {
        OnHideBannerAd();
    }
}

void SDKManager::OnHideBannerAd() { NimbrookAdManager::HideBannerAd(); }

void SDKManager::OnLoadBannerSuccessCallBack() {
    isBannerReady = true;
    ShowBannerAD();
}

// Leaves isBannerReady unchanged and does not retry; after a failed first load, the next
// LoadBannerAd call loads again.
void SDKManager::OnLoadBannerFailCallBack(const std::string& info) {
    Engine::Log::Info("OnLoadBannerFailCallBack===============" + info);
}

// --- analytics ---

void SDKManager::LogByFlurry(const std::string& eventName) { NimbrookSDK::LogByFlurry(eventName); }
void SDKManager::LogByFlurry(const std::string& eventName, const StringMap& dic) { NimbrookSDK::LogByFlurry(eventName, dic); }
void SDKManager::LogByBranch(const std::string&) {}
void SDKManager::LogByBranch(const std::string&, const StringMap&) {}
void SDKManager::LogClickTRK(const std::string& eventName) { NimbrookSDK::LogClick(eventName); }

// Any status other than FINISH counts as a beginning. This overload sends an empty quest id, and
// both overloads send 0 for progress and times.
void SDKManager::LogQuest(int questIndex, QuestType questType, QuestStatus questStatus, const std::string& questName) {
    if (questStatus == QuestStatus::FINISH) {
        NimbrookSDK::LogQuestCompleted(questIndex, questType, "", questName, 0, 0);
    } else {
        NimbrookSDK::LogQuestBegin(questIndex, questType, "", questName, 0, 0);
    }
}

void SDKManager::LogQuest(int questIndex, QuestType questType, QuestStatus questStatus, const std::string& questName,
                          TRKPoints::QuestID questID) {
    const std::string id(TRKPoints::Name(questID));
    if (questStatus == QuestStatus::FINISH) {
        NimbrookSDK::LogQuestCompleted(questIndex, questType, id, questName, 0, 0);
    } else {
        NimbrookSDK::LogQuestBegin(questIndex, questType, id, questName, 0, 0);
    }
}

// Numbers are turned into text first, so all five values enter the table as strings, a type the
// Bundle rules accept.
void SDKManager::logDebugAdOperation(const std::string& trigger, const std::string& status, int isReady,
                                     const std::string& adType, int gameIndex) {
    Hashtable table;
    table.Set("container_s", trigger);
    table.Set("category_s", status);
    table.Set("result_code_s", std::to_string(isReady));
    table.Set("type_s", adType);
    table.Set("position_s", std::to_string(gameIndex));
    NimbrookSDK::LogClick("XGAME_ADV_OPERATION_DEBUG", table);
}

void SDKManager::LogGdprPageShow() { NimbrookSDK::LogGdprPageShow(); }
void SDKManager::LogGdprAgree() { NimbrookSDK::LogGdprAgree(); }
void SDKManager::ShowSDKLog(const std::string&, const std::string&) {}

}  // namespace Game

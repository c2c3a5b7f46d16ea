/*
 * Drives the ironSource plug-in and passes its events on to the banner, interstitial and video
 * callback holders of NimbrookAdManager. Awake keeps a single adapter alive, and Start attaches
 * the event handlers before it initialises the network. Interstitial loads are limited to one at a
 * time by isLoadingInter, which LoadInterstitial sets and the interstitial handlers clear.
 * OnDestroy detaches the handlers again.
 */
#include "game/ads/IronsourceSDK.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/platform/IronSource.h"
#include "game/ads/NimbrookAdManager.h"
#include "game/core/GameContext.h"

namespace Game {
namespace {

using Engine::IronSource;
using Engine::IronSourceError;
using Engine::IronSourceEvents;
using Engine::IronSourcePlacement;
using Zelko::Library::NimbrookAdManager;

void Debug(const std::string& line) { Engine::Log::Info("[IronsourceSDK] " + line); }

}  // namespace

INKBLOOM_REGISTER_COMPONENT(IronsourceSDK, nullptr);

void IronsourceSDK::Awake() {
    // A second adapter removes its whole game object at once and must return straight away, since
    // it may not touch its own members after that. The first adapter stays registered.
    if (instance && instance.Get() != this) {
        Engine::DestroyImmediate(gameObject());
        return;
    }
    instance = this;
    gameObject()->SetSurvivesSceneChange(true);
}

// Both accessors return references into the current game context, so assigning through them
// changes the value for all users of that context, and it does not end with the component.
bool& IronsourceSDK::isActive() { return GameContext::Current().ironSource.isActive; }
std::string& IronsourceSDK::appKey() { return GameContext::Current().ironSource.appKey; }

// When the adapter is off at this point, neither the handlers nor the network are set up, and
// switching isActive on later does not make up for it here.
void IronsourceSDK::Start() {
    if (!isActive()) return;
    Debug("start");
    Engine::IronSourceConfig::Instance().setClientSideCallbacks(true);
    auto& agent = IronSource::Agent();
    Debug("advertiser id: " + agent.getAdvertiserId());
    Debug("validating the integration");
    agent.validateIntegration();
    Debug("plug-in version: " + agent.pluginVersion());
    // Has to come before init, so that events raised during initialisation already find their
    // handlers.
    RegisterEvents();
    Debug("initialising the ad network");
    appKey() = Engine::Settings::GetString("ads.appKey");
    agent.init(appKey());
}

void IronsourceSDK::OnApplicationPause(bool isPaused) {
    if (!isActive()) return;
    Debug(std::string("application paused: ") + (isPaused ? "true" : "false"));
    IronSource::Agent().onApplicationPause(isPaused);
}

void IronsourceSDK::OnDestroy() {
    // The hub outlives this component: its handlers must not call into it afterwards.
    for (auto& remove : unsubscribe) remove();
    unsubscribe.clear();
    // A duplicate destroyed in Awake also ends up here; the comparison keeps it from clearing the
    // slot of the live adapter.
    if (instance.Get() == this) instance.Reset();
}

// The returned function removes the handler by its id. It holds the event by reference, so the
// event must still exist when it is called.
template <class Event, class Handler>
static std::function<void()> Subscribe(Event& event, Handler handler) {
    const int id = event.Add(std::move(handler));
    return [&event, id] { event.Remove(id); };
}

// Handlers that change isLoadingInter capture this adapter; the others use only the static
// holders. Add new handlers through the local helper, because it stores the remover that OnDestroy
// needs.
void IronsourceSDK::RegisterEvents() {
    auto add = [this](auto& event, auto handler) { unsubscribe.push_back(Subscribe(event, std::move(handler))); };

    add(IronSourceEvents::onBannerAdLoadedEvent, [] {
        Debug("BannerAdLoadedEvent");
        NimbrookAdManager::adBanner().FuncOnLoad();
    });
    add(IronSourceEvents::onBannerAdLoadFailedEvent, [](IronSourceError error) {
        Debug("BannerAdLoadFailedEvent, code: " + std::to_string(error.getCode()) +
              ", description : " + error.getDescription());
        NimbrookAdManager::adBanner().FuncOnLoadFail(error.ToString());
    });
    add(IronSourceEvents::onBannerAdClickedEvent, [] {
        Debug("BannerAdClickedEvent");
        NimbrookAdManager::adBanner().FuncOnClick();
    });
    add(IronSourceEvents::onBannerAdScreenPresentedEvent, [] { Debug("BannerAdScreenPresentedEvent"); });
    add(IronSourceEvents::onBannerAdScreenDismissedEvent, [] { Debug("BannerAdScreenDismissedEvent"); });
    add(IronSourceEvents::onBannerAdLeftApplicationEvent, [] { Debug("BannerAdLeftApplicationEvent"); });

    // Readiness is only logged here and not passed to the holder; callers learn of it by asking
    // IsReadyInterstitial.
    add(IronSourceEvents::onInterstitialAdReadyEvent, [this] {
        isLoadingInter = false;
        Debug("InterstitialAdReadyEvent");
    });
    // Clearing the flag before the holder is called lets a callback ask for a new load at once;
    // with the flag still set, LoadInterstitial would return without doing anything.
    add(IronSourceEvents::onInterstitialAdLoadFailedEvent, [this](IronSourceError error) {
        isLoadingInter = false;
        Debug("InterstitialAdLoadFailedEvent = " + error.ToString());
        NimbrookAdManager::adInterstitial().FuncOnLoadFail(error.ToString());
    });
    add(IronSourceEvents::onInterstitialAdShowSucceededEvent, [this] {
        isLoadingInter = false;
        Debug("InterstitialAdShowSucceededEvent");
        NimbrookAdManager::adInterstitial().FuncOnShow();
    });
    add(IronSourceEvents::onInterstitialAdShowFailedEvent, [this](IronSourceError) {
        isLoadingInter = false;
        Debug("InterstitialAdShowFailedEvent");
    });
    add(IronSourceEvents::onInterstitialAdClickedEvent, [this] {
        isLoadingInter = false;
        Debug("InterstitialAdClickedEvent");
        NimbrookAdManager::adInterstitial().FuncOnClick();
    });
    // The holder's show callback is fired by the show-succeeded event above, so this one only
    // logs; forwarding both could report one show twice.
    add(IronSourceEvents::onInterstitialAdOpenedEvent, [this] {
        isLoadingInter = false;
        Debug("InterstitialAdOpenedEvent");
    });
    add(IronSourceEvents::onInterstitialAdClosedEvent, [this] {
        isLoadingInter = false;
        Debug("InterstitialAdClosedEvent");
        NimbrookAdManager::adInterstitial().FuncOnClose();
    });

    // For videos the opened event is the one that counts as shown.
    add(IronSourceEvents::onRewardedVideoAdOpenedEvent, [] { NimbrookAdManager::adVideo().FuncOnShow(); });
    add(IronSourceEvents::onRewardedVideoAdClosedEvent, [] { NimbrookAdManager::adVideo().FuncOnClose(); });
    add(IronSourceEvents::onRewardedVideoAvailabilityChangedEvent, [](bool) {});
    add(IronSourceEvents::onRewardedVideoAdStartedEvent, [] {});
    add(IronSourceEvents::onRewardedVideoAdEndedEvent, [] {});
    // Reward and close are forwarded independently, and nothing here puts them in order. A
    // callback that needs both must cope with either one coming first.
    add(IronSourceEvents::onRewardedVideoAdRewardedEvent,
        [](IronSourcePlacement) { NimbrookAdManager::adVideo().FuncOnReward(); });
    add(IronSourceEvents::onRewardedVideoAdShowFailedEvent, [](IronSourceError) {});
    add(IronSourceEvents::onRewardedVideoAdClickedEvent,
        [](IronSourcePlacement) { NimbrookAdManager::adVideo().FuncOnClick(); });
}

// Does nothing while a load is outstanding or an ad is already waiting, so it may be called
// repeatedly.
void IronsourceSDK::LoadInterstitial() {
    if (!isActive() || isLoadingInter || IsReadyInterstitial()) return;
    // Set before the plug-in is called: if an event arrived during that call, setting the flag
    // afterwards would overwrite its reset and block later loads.
    isLoadingInter = true;
    IronSource::Agent().loadInterstitial();
}

bool IronsourceSDK::IsReadyInterstitial() { return isActive() && IronSource::Agent().isInterstitialReady(); }

// Readiness is checked again at the moment of showing. If no ad is ready the call returns silently
// and no callback is fired from here, so a caller that must react has to ask IsReadyInterstitial
// first. ShowVideo behaves the same way with IsReadyVideo.
void IronsourceSDK::ShowInterstitial() {
    if (isActive() && IsReadyInterstitial()) IronSource::Agent().showInterstitial();
}

bool IronsourceSDK::IsReadyVideo() { return isActive() && IronSource::Agent().isRewardedVideoAvailable(); }

void IronsourceSDK::ShowVideo() {
    if (isActive() && IsReadyVideo()) IronSource::Agent().showRewardedVideo();
}

// Size and position are fixed here. The result comes later through the banner loaded and
// load-failed events, which reach the banner holder.
void IronsourceSDK::LoadBanner() {
    IronSource::Agent().loadBanner(Engine::IronSourceBannerSize::BANNER, Engine::IronSourceBannerPosition::BOTTOM);
}

void IronsourceSDK::ShowBanner() { IronSource::Agent().displayBanner(); }

void IronsourceSDK::HideBanner() { IronSource::Agent().hideBanner(); }

Engine::Rect IronsourceSDK::BannerScreenRect(int screenWidth, int screenHeight) const {
    return IronSource::Agent().bannerScreenRect(screenWidth, screenHeight);
}

}  // namespace Game

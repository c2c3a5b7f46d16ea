/*
 * Routes ad operations to the one IronsourceSDK adapter and keeps the callbacks that game code
 * registers. Load, show, hide and readiness calls look the adapter up when they are made, and a
 * missing one is logged with the operation's name. Callbacks are stored in three ADAction holders
 * owned by the current game context, so a listener should be set before the ad call whose result
 * it waits for.
 */
#include "game/ads/NimbrookAdManager.h"

#include "engine/Log.h"
#include "game/ads/IronsourceSDK.h"
#include "game/core/GameContext.h"

namespace Zelko::Library {
namespace {
// The adapter must be in the scene before the first ad call; without it the call is
// logged and answered "not ready" rather than crashing the game.
Game::IronsourceSDK* Adapter(const char* operation) {
    // Looked up on each call and not cached, so an adapter that appears later is used from the
    // next call on.
    Game::IronsourceSDK* adapter = Game::IronsourceSDK::Instance();
    if (!adapter) Engine::Log::Error(std::string("NimbrookAdManager.") + operation + ": no IronsourceSDK in the scene");
    return adapter;
}
}  // namespace

// The reference points into whichever context is current now, so fetch it again instead of storing
// it.
Game::ADAction& NimbrookAdManager::adVideo() { return Game::GameContext::Current().adHolders.adVideo; }
Game::ADAction& NimbrookAdManager::adInterstitial() { return Game::GameContext::Current().adHolders.adInterstitial; }
Game::ADAction& NimbrookAdManager::adBanner() { return Game::GameContext::Current().adHolders.adBanner; }

void NimbrookAdManager::Init() {}
void NimbrookAdManager::checkSDKInit() {}
void NimbrookAdManager::Destroy() {}

bool NimbrookAdManager::IsInterstitialAdReady() {
    auto* a = Adapter("IsInterstitialAdReady");
    // The null test comes first: without an adapter the answer is false and IsReadyInterstitial is
    // not called.
    return a && a->IsReadyInterstitial();
}

bool NimbrookAdManager::IsRewardAdReady() {
    auto* a = Adapter("IsRewardAdReady");
    return a && a->IsReadyVideo();
}

bool NimbrookAdManager::IsBannerAdRready() { return false; }

void NimbrookAdManager::LoadInterstitialAd() {
    if (auto* a = Adapter("LoadInterstitialAd")) a->LoadInterstitial();
}

void NimbrookAdManager::ShowInterstitialAd() {
    if (auto* a = Adapter("ShowInterstitialAd")) a->ShowInterstitial();
}

void NimbrookAdManager::LoadRewardAd() {}

void NimbrookAdManager::ShowRewardAd() {
    if (auto* a = Adapter("ShowRewardAd")) a->ShowVideo();
}

void NimbrookAdManager::LoadBannerAd() {
    if (auto* a = Adapter("LoadBannerAd")) a->LoadBanner();
}

void NimbrookAdManager::ShowBannerAd(Game::BannerAdPosition) {
    if (auto* a = Adapter("ShowBannerAd")) a->ShowBanner();
}

void NimbrookAdManager::HideBannerAd() {
    if (auto* a = Adapter("HideBannerAd")) a->HideBanner();
}

Engine::Rect NimbrookAdManager::BannerScreenRect(int screenWidth, int screenHeight) {
    const Game::IronsourceSDK* adapter = Game::IronsourceSDK::Instance();
    return adapter ? adapter->BannerScreenRect(screenWidth, screenHeight) : Engine::Rect{};
}

void NimbrookAdManager::SetShowInterstitialAdListener(Action onAdShowed, Action onAdClicked, Action onAdClosed) {
    // The holder's other callbacks, such as onReward or onLoad, keep what they had. An empty
    // Action still overwrites the earlier callback.
    adInterstitial().onShow = std::move(onAdShowed);
    adInterstitial().onClick = std::move(onAdClicked);
    adInterstitial().onClose = std::move(onAdClosed);
}

void NimbrookAdManager::SetShowRewardAdListener(Action onAdShowed, Action onAdClicked, Action onAdClosed,
                                                Action onAdReward) {
    adVideo().onShow = std::move(onAdShowed);
    adVideo().onClick = std::move(onAdClicked);
    adVideo().onClose = std::move(onAdClosed);
    // The reward has its own callback, separate from onClose, so a close alone does not stand for
    // a reward.
    adVideo().onReward = std::move(onAdReward);
}

void NimbrookAdManager::SetLoadBannerAdListener(Action onSuccess, std::function<void(const std::string&)> onFail) {
    adBanner().onLoad = std::move(onSuccess);
    adBanner().onLoadFail = std::move(onFail);
}

}  // namespace Zelko::Library

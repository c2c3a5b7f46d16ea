// The ad router: a small, network-neutral set of ad operations, each handed to the
// ironSource adapter, and the three callback holders through which results come back.
// Setting a listener replaces that holder's callbacks (the fields it names); the
// holders are the game context's, so they live for the whole run.
#pragma once

#include <functional>
#include <string>

#include "engine/Math.h"
#include "game/ads/ADAction.h"

namespace Zelko::Library {

class NimbrookAdManager {
public:
    using Action = std::function<void()>;

    // The three holders of one game context.
    struct Holders {
        Game::ADAction adVideo;
        Game::ADAction adInterstitial;
        Game::ADAction adBanner;
    };
    // The current game context's holders.
    static Game::ADAction& adVideo();
    static Game::ADAction& adInterstitial();
    static Game::ADAction& adBanner();

    static void Init();
    static void checkSDKInit();
    static void Destroy();

    static bool IsInterstitialAdReady();
    static bool IsRewardAdReady();
    static bool IsBannerAdRready();  // always false

    static void LoadInterstitialAd();
    static void ShowInterstitialAd();
    // Rewarded videos are never asked for: their availability is the network's.
    static void LoadRewardAd();
    static void ShowRewardAd();
    static void LoadBannerAd();
    // The banner shows where it was loaded (at the bottom); the position is not passed on.
    static void ShowBannerAd(Game::BannerAdPosition bannerAdPosition);
    static void HideBannerAd();
    // The banner's place on the screen while it shows (pixels, y up), else empty. Asked
    // every frame by the view layout, so a missing adapter answers "none" without a log.
    static Engine::Rect BannerScreenRect(int screenWidth, int screenHeight);

    static void SetShowInterstitialAdListener(Action onAdShowed, Action onAdClicked, Action onAdClosed);
    static void SetShowRewardAdListener(Action onAdShowed, Action onAdClicked, Action onAdClosed, Action onAdReward);
    static void SetLoadBannerAdListener(Action onSuccess, std::function<void(const std::string&)> onFail);
};

}  // namespace Zelko::Library

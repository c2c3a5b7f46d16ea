// The desktop's ad network: a local test network behind the ironSource agent, with the
// real plug-in's event sequences.
//
//   interstitial   load -> (delay) ready | load failed;
//                  show -> opened, show succeeded, [clicked], closed (or show failed)
//   rewarded video loads by itself after init and after every show -> availability
//                  changed (true); show -> opened, availability changed (false),
//                  started, ... ended, rewarded and closed (in the order chosen by the
//                  setting ads.rewardedBeforeClosed), or show failed. Closed before
//                  the count-down ends: closed only, no reward.
//   banner         load -> (delay) loaded (shown unless hidden) | load failed;
//                  display / hide; a click -> clicked, left application
//
// A full-screen placeholder ad with a count-down and a close button is drawn over
// everything (the render pipeline's overlay passes), the banner as a strip at the
// bottom. In window mode the close button, the ad and the banner take touches; the
// interstitial's close button unlocks when its count-down ends. Headless (or whenever
// the network is not interactive) the placeholder closes itself when its count-down
// ends, after the reward.
//
// Settings (read at init): ads.fillRate (0..1, default 1; ads.interstitialFillRate,
// ads.videoFillRate and ads.bannerFillRate override it per kind), ads.loadDelaySeconds
// (1), ads.retryDelaySeconds (5, rewarded reload after a failed load),
// ads.interstitialSeconds (3), ads.videoSeconds (5), ads.rewardedBeforeClosed (true),
// ads.showFailRate (0), ads.seed (random when absent; the game's runs set it from their
// seed). The seconds go up to 3600; a value of the wrong type or out of range is named
// in the log and its default used.
//
// Events are queued and delivered on the main thread by Tick, once per frame, from a
// driver component the network places in the active scene (on an object that survives
// scene changes).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/platform/IronSource.h"

namespace Engine {

class Painter;
class DesktopAdNetworkDriver;

class DesktopAdNetwork final : public IronSourceAgent, public std::enable_shared_from_this<DesktopAdNetwork> {
public:
    struct Config {
        double interstitialFillRate = 1;
        double videoFillRate = 1;
        double bannerFillRate = 1;
        float loadDelaySeconds = 1;
        float retryDelaySeconds = 5;
        float interstitialSeconds = 3;
        float videoSeconds = 5;
        bool rewardedBeforeClosed = true;
        double showFailRate = 0;
        std::optional<unsigned> seed;

        static Config FromSettings();
    };

    // Error codes this network reports.
    static constexpr int ErrorNotInitialized = 508;
    static constexpr int ErrorNoFill = 509;
    static constexpr int ErrorNoAdsToShow = 520;
    static constexpr int ErrorShowFailed = 524;
    static constexpr int ErrorAlreadyShowing = 525;

    enum class FullScreen { None, Interstitial, RewardedVideo };

    // Screen places in pixels of a width x height screen, origin bottom-left, y up.
    struct Layout {
        Rect creative;     // the ad itself (a click on it is an ad click)
        Rect closeButton;  // top right
        Rect progress;     // the count-down bar under the creative
        Rect digits;       // the seconds left, above the creative
        Rect banner;       // the bottom strip
    };
    static Layout LayoutFor(float width, float height);

    DesktopAdNetwork();
    ~DesktopAdNetwork() override;

    // --- IronSourceAgent ---
    std::string getAdvertiserId() override;
    void validateIntegration() override;
    std::string pluginVersion() override;
    // Takes the application key from the caller (the app's settings). A missing or
    // malformed key (not 8 hexadecimal characters) leaves the network off: loads fail.
    void init(const std::string& appKey) override;
    void onApplicationPause(bool isPaused) override;
    void loadInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;
    bool isRewardedVideoAvailable() override;
    void showRewardedVideo() override;
    void loadBanner(IronSourceBannerSize size, IronSourceBannerPosition position) override;
    void displayBanner() override;
    void hideBanner() override;
    Rect bannerScreenRect(int screenWidth, int screenHeight) override;

    // --- the frame ---
    // Advances timers and the count-down (frozen while paused), reads touches in window
    // mode and delivers the queued events.
    void Tick(float seconds);
    void DrawOverlay(Painter& painter) const;

    // Window mode (touches, manual close) versus closing by itself. By default: window
    // mode when a display window is open.
    void SetInteractive(std::optional<bool> value) { interactiveOverride = value; }
    bool Interactive() const;

    // What a person can do on the placeholder and the banner. PressClose is ignored
    // (false) while the close button is locked or no ad is showing.
    bool PressClose();
    void PressAd();
    void PressBanner();

    // --- observations (the demo, tests) ---
    bool IsInitialized() const { return initialized; }
    const Config& GetConfig() const { return config; }
    FullScreen Showing() const { return showing; }
    float CountdownLeft() const { return countdown; }
    bool CloseUnlocked() const;
    bool BannerVisible() const { return bannerLoaded && !bannerHidden; }
    bool BannerLoaded() const { return bannerLoaded; }
    IronSourceBannerPosition BannerPosition() const { return bannerPosition; }
    // Load requests that reached the network (including those it ignored).
    int InterstitialLoadRequests() const { return interstitialLoadRequests; }
    int BannerLoadRequests() const { return bannerLoadRequests; }
    std::size_t QueuedEvents() const { return queue.size(); }

private:
    void EnsureDriver();
    void After(float seconds, std::function<void()> action);
    void Post(std::function<void()> event);
    bool Roll(double rate);
    void StartVideoLoad(float delay);
    void CountdownFinished();
    void CloseFullScreen();
    void HandleTouches();

    Config config;
    std::mt19937 random;
    bool initialized = false;
    bool paused = false;
    std::optional<bool> interactiveOverride;

    bool interstitialLoading = false;
    bool interstitialReady = false;
    bool videoLoading = false;
    bool videoAvailable = false;
    bool bannerLoading = false;
    bool bannerLoaded = false;
    bool bannerHidden = false;
    IronSourceBannerPosition bannerPosition = IronSourceBannerPosition::BOTTOM;

    FullScreen showing = FullScreen::None;
    float countdown = 0;
    float countdownLength = 0;
    bool countdownDone = false;
    bool rewardEarned = false;

    int interstitialLoadRequests = 0;
    int bannerLoadRequests = 0;

    struct Timer {
        float left;
        std::function<void()> action;
    };
    std::vector<Timer> timers;
    std::vector<std::function<void()>> queue;
    Ref<DesktopAdNetworkDriver> driver;
};

// Ticks the network each frame and draws it in the overlay passes. While an ad or the
// banner is on screen, an invisible canvas above every other canvas covers it, so the
// UI under the ad gets no touches and the game sees them as touches on the UI (as it
// would with the real ad drawn over the game).
class DesktopAdNetworkDriver final : public Component {
public:
    static constexpr int ShieldSortingOrder = 1 << 20;

    void Attach(std::weak_ptr<DesktopAdNetwork> target) { network = std::move(target); }
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override { RefreshCovers(); }  // shows asked for in this frame's Updates
    void OnDisable() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "DesktopAdNetworkDriver"; }

    // The covers (tests): active while the full-screen ad / the banner shows.
    GameObject* FullScreenCover() const { return fullScreenCover.Get(); }
    GameObject* BannerCover() const { return bannerCover.Get(); }

private:
    void RefreshCovers();

    std::weak_ptr<DesktopAdNetwork> network;
    int overlayId = 0;
    Ref<GameObject> shield;
    Ref<GameObject> fullScreenCover;
    Ref<GameObject> bannerCover;
};

}  // namespace Engine

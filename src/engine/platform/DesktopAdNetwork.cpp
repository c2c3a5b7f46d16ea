/*
 * Plays the part of an ad network with countdown timers, random rolls and placeholder drawing.
 * Requests change state or start a timer, and their outcomes go into a queue as closures that
 * invoke the IronSourceEvents. The driver component calls Tick each frame, which runs due timers,
 * moves the ad's count-down, reads touches and then empties the queue, so callers hear of a result
 * after their call has returned. init has to succeed before loads can; a refused request still
 * queues its failure. The driver holds the network weakly, draws it through an overlay pass and
 * keeps touch-blocking covers in step with what is showing.
 */
#include "engine/platform/DesktopAdNetwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/SegmentDigits.h"
#include "engine/render/Display.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderPipeline.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

constexpr const char* kTag = "[DesktopAdNetwork] ";
// Above every canvas of the UI.
constexpr int kOverlayOrder = 1 << 20;

// The length is tested first, so an empty key fails. The lambda takes unsigned char because
// isxdigit is undefined for negative values, which a plain char can hold.
bool IsAppKey(const std::string& key) {
    return key.size() == 8 &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// A share from 0 to 1 and a delay of up to an hour; anything else is named in the log
// and the default used.
double Rate(std::string_view key, double fallback) { return Settings::GetNumber(key, fallback, 0.0, 1.0); }

float Seconds(std::string_view key, float fallback) {
    return static_cast<float>(Settings::GetNumber(key, fallback, 0.0, 3600.0));
}

}  // namespace

// The general fill rate is read first and serves as the fallback of the three per-kind rates. With
// ads.fillRate 0.5 and ads.bannerFillRate 0, banners never fill while interstitials and videos
// fill half the time. The durations fall back to the initial values of the struct's own fields.
DesktopAdNetwork::Config DesktopAdNetwork::Config::FromSettings() {
    Config c;
    const double fill = Rate("ads.fillRate", 1.0);
    c.interstitialFillRate = Rate("ads.interstitialFillRate", fill);
    c.videoFillRate = Rate("ads.videoFillRate", fill);
    c.bannerFillRate = Rate("ads.bannerFillRate", fill);
    c.loadDelaySeconds = Seconds("ads.loadDelaySeconds", c.loadDelaySeconds);
    c.retryDelaySeconds = Seconds("ads.retryDelaySeconds", c.retryDelaySeconds);
    c.interstitialSeconds = Seconds("ads.interstitialSeconds", c.interstitialSeconds);
    c.videoSeconds = Seconds("ads.videoSeconds", c.videoSeconds);
    c.rewardedBeforeClosed = Settings::GetBool("ads.rewardedBeforeClosed", c.rewardedBeforeClosed);
    c.showFailRate = Rate("ads.showFailRate", 0.0);
    if (Settings::Has("ads.seed")) {
        // The fallback of -1 lies outside the accepted range, so it marks a rejected value: the
        // seed then stays empty, as if the setting were absent. The upper bound is the largest
        // 32-bit unsigned number.
        const long long seed = Settings::GetInt("ads.seed", -1, 0, 4294967295LL);
        if (seed >= 0) c.seed = static_cast<unsigned>(seed);
    }
    return c;
}

// Pure arithmetic shared by drawing, touches and covers, so that what is seen is also what is hit.
// On a 1000 x 2000 screen the close button is 100 square at (870, 1870), the creative 840 x 840 at
// (80, 620) and the banner 150 high. The banner is placed at the bottom here; callers move it for
// the top position.
DesktopAdNetwork::Layout DesktopAdNetwork::LayoutFor(float width, float height) {
    Layout l;
    const float m = std::min(width, height);
    // Sized from the shorter side, so the button stays square and of equal size in portrait and
    // landscape.
    const float closeSize = 0.1f * m;
    const float margin = 0.03f * m;
    l.closeButton = {width - margin - closeSize, height - margin - closeSize, closeSize, closeSize};
    l.creative = {0.08f * width, 0.31f * height, 0.84f * width, 0.42f * height};
    l.progress = {l.creative.x, l.creative.y - 0.05f * height, l.creative.width, 0.018f * height};
    const float digitHeight = 0.07f * height;
    l.digits = {0, l.creative.y + l.creative.height + 0.03f * height, width, digitHeight};
    l.banner = {0, 0, width, std::max(1.0f, 0.075f * height)};
    return l;
}

DesktopAdNetwork::DesktopAdNetwork() : random(std::random_device{}()) {}

DesktopAdNetwork::~DesktopAdNetwork() {
    // The holder object survives scene changes, so it has to be removed explicitly. The driver's
    // OnDestroy takes the covers with it.
    if (driver) DestroyImmediate(driver->gameObject());
}

// --- set-up ---

std::string DesktopAdNetwork::getAdvertiserId() {
    // The desktop has no advertising id; this is what a device with ad tracking limited reports.
    return "00000000-0000-0000-0000-000000000000";
}

void DesktopAdNetwork::validateIntegration() { Log::Info(std::string(kTag) + "integration: local test network, nothing to check"); }

std::string DesktopAdNetwork::pluginVersion() { return "desktop-test-network 1.0"; }

void DesktopAdNetwork::init(const std::string& appKey) {
    if (initialized) {
        Log::Info(std::string(kTag) + "init called again; the network is already running");
        return;
    }
    // A refused key leaves initialized false, so a later call with a well-formed key can still
    // start the network.
    if (!IsAppKey(appKey)) {
        // The key itself is never written to the log.
        Log::Error(std::string(kTag) +
                   "the application key (setting ads.appKey) is missing or not 8 hexadecimal characters; ads stay off");
        return;
    }
    config = Config::FromSettings();
    // With a fixed seed, the same sequence of rolls gives the same fills and failures on each run
    // of the same build. Without one, each run differs.
    random.seed(config.seed ? *config.seed : std::random_device{}());
    // Has to be set before StartVideoLoad below, which returns without loading while the network
    // is not initialised.
    initialized = true;
    EnsureDriver();
    Log::Info(std::string(kTag) + "initialised");
    StartVideoLoad(config.loadDelaySeconds);
}

// Only sets the flag; Tick reads it. Timers and the count-down stop, while events already queued
// are still delivered.
void DesktopAdNetwork::onApplicationPause(bool isPaused) { paused = isPaused; }

bool DesktopAdNetwork::Interactive() const {
    // An explicit override wins over the display check, in either direction.
    if (interactiveOverride) return *interactiveOverride;
    return Display::IsInitialized() && !Display::IsHeadless();
}

// --- plumbing ---

void DesktopAdNetwork::EnsureDriver() {
    if (driver) return;
    GameObject* holder = Scene::Active().CreateGameObject("DesktopAdNetwork");
    holder->SetSurvivesSceneChange(true);
    auto* d = holder->AddComponent<DesktopAdNetworkDriver>();
    // The weak pointer avoids an ownership cycle between driver and network. It requires the
    // network to be owned by a shared_ptr: otherwise weak_from_this gives an empty pointer and the
    // driver has nothing to tick.
    d->Attach(weak_from_this());
    driver = d;
}

// No thread is involved: the time left shrinks only in Tick. A delay of 0 therefore still waits
// for the next Tick that is not paused. Actions may capture this, since the network owns the list
// and they cannot outlive it.
void DesktopAdNetwork::After(float seconds, std::function<void()> action) {
    timers.push_back({seconds, std::move(action)});
}

void DesktopAdNetwork::Post(std::function<void()> event) {
    // Events can be posted before init or after a refused key, and without a driver nothing would
    // deliver them.
    EnsureDriver();
    queue.push_back(std::move(event));
}

// Rates of 0 and 1 are decided without drawing a number, so they do not advance the generator.
// Otherwise the draw lies in [0, 1) and falls below a rate of 0.25 in about a quarter of the
// calls.
bool DesktopAdNetwork::Roll(double rate) {
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(random) < rate;
}

// --- interstitial ---

void DesktopAdNetwork::loadInterstitial() {
    ++interstitialLoadRequests;
    if (!initialized) {
        Post([] { IronSourceEvents::onInterstitialAdLoadFailedEvent.Invoke({ErrorNotInitialized, "Init not done"}); });
        return;
    }
    // A loaded ad is kept rather than replaced, and the ready event is sent again so that this
    // request gets an answer too.
    if (interstitialReady) {
        Post([] { IronSourceEvents::onInterstitialAdReadyEvent.Invoke(); });
        return;
    }
    if (interstitialLoading) return;  // one load at a time; it reports once
    interstitialLoading = true;
    // The roll is made when the delay ends, not at the request. A failed load is not retried here,
    // unlike a rewarded video's: the game has to ask again.
    After(config.loadDelaySeconds, [this] {
        interstitialLoading = false;
        if (Roll(config.interstitialFillRate)) {
            interstitialReady = true;
            Post([] { IronSourceEvents::onInterstitialAdReadyEvent.Invoke(); });
        } else {
            Post([] { IronSourceEvents::onInterstitialAdLoadFailedEvent.Invoke({ErrorNoFill, "No fill"}); });
        }
    });
}

bool DesktopAdNetwork::isInterstitialReady() { return initialized && interstitialReady; }

void DesktopAdNetwork::showInterstitial() {
    // Tested before readiness and without touching interstitialReady, so an interstitial refused
    // because another ad is up can still be shown later.
    if (showing != FullScreen::None) {
        Post([] { IronSourceEvents::onInterstitialAdShowFailedEvent.Invoke({ErrorAlreadyShowing, "An ad is already showing"}); });
        return;
    }
    if (!isInterstitialReady()) {
        Post([] { IronSourceEvents::onInterstitialAdShowFailedEvent.Invoke({ErrorNoAdsToShow, "No ads to show"}); });
        return;
    }
    interstitialReady = false;  // an interstitial is shown once
    // The ad was used up above, so a failed show also needs a new load before the next attempt.
    if (Roll(config.showFailRate)) {
        Post([] { IronSourceEvents::onInterstitialAdShowFailedEvent.Invoke({ErrorShowFailed, "Show failed"}); });
        return;
    }
    // The state changes at once, while the events wait for Tick: Showing() already reports the ad
    // before the opened event arrives. countdownLength keeps the starting value for the progress
    // bar.
    showing = FullScreen::Interstitial;
    countdown = countdownLength = config.interstitialSeconds;
    countdownDone = false;
    Post([] { IronSourceEvents::onInterstitialAdOpenedEvent.Invoke(); });
    Post([] { IronSourceEvents::onInterstitialAdShowSucceededEvent.Invoke(); });
}

// --- rewarded video ---

void DesktopAdNetwork::StartVideoLoad(float delay) {
    // Allows one pending load or one waiting video at a time, so it may be called freely. Callers
    // that have just used up a video must clear videoAvailable first, or nothing is loaded.
    if (!initialized || videoLoading || videoAvailable) return;
    videoLoading = true;
    After(delay, [this] {
        videoLoading = false;
        if (Roll(config.videoFillRate)) {
            videoAvailable = true;
            Post([] { IronSourceEvents::onRewardedVideoAvailabilityChangedEvent.Invoke(true); });
        } else {
            // Failures send no event and schedule another try. With a load delay of 1 and a retry
            // delay of 5, rolls come at about 1, 6 and 11 seconds until one succeeds. At a fill
            // rate of 0 this goes on for as long as the network is ticked.
            StartVideoLoad(config.retryDelaySeconds);
        }
    });
}

// Also false while an interstitial is up, although the loaded video is kept and becomes available
// again, without an event, once that ad closes.
bool DesktopAdNetwork::isRewardedVideoAvailable() { return initialized && videoAvailable && showing == FullScreen::None; }

void DesktopAdNetwork::showRewardedVideo() {
    if (showing != FullScreen::None) {
        Post([] { IronSourceEvents::onRewardedVideoAdShowFailedEvent.Invoke({ErrorAlreadyShowing, "An ad is already showing"}); });
        return;
    }
    if (!isRewardedVideoAvailable()) {
        Post([] { IronSourceEvents::onRewardedVideoAdShowFailedEvent.Invoke({ErrorNoAdsToShow, "No ads to show"}); });
        return;
    }
    videoAvailable = false;
    // On failure the video is gone: its loss is announced before the failure itself, and the
    // replacement starts loading at once.
    if (Roll(config.showFailRate)) {
        Post([] { IronSourceEvents::onRewardedVideoAvailabilityChangedEvent.Invoke(false); });
        Post([] { IronSourceEvents::onRewardedVideoAdShowFailedEvent.Invoke({ErrorShowFailed, "Show failed"}); });
        StartVideoLoad(config.loadDelaySeconds);
        return;
    }
    showing = FullScreen::RewardedVideo;
    countdown = countdownLength = config.videoSeconds;
    countdownDone = false;
    rewardEarned = false;
    // Queue order is delivery order, so these three lines fix the sequence the game sees. The next
    // video starts loading in CloseFullScreen, not here.
    Post([] { IronSourceEvents::onRewardedVideoAdOpenedEvent.Invoke(); });
    Post([] { IronSourceEvents::onRewardedVideoAvailabilityChangedEvent.Invoke(false); });
    Post([] { IronSourceEvents::onRewardedVideoAdStartedEvent.Invoke(); });
}

// --- banner ---

void DesktopAdNetwork::loadBanner(IronSourceBannerSize, IronSourceBannerPosition position) {
    ++bannerLoadRequests;
    // Stored before any check, so a banner already on screen moves at once, whatever becomes of
    // this request.
    bannerPosition = position;
    if (!initialized) {
        Post([] { IronSourceEvents::onBannerAdLoadFailedEvent.Invoke({ErrorNotInitialized, "Init not done"}); });
        return;
    }
    if (bannerLoading) return;
    bannerLoading = true;
    // A loaded banner may be requested again. If that load fails, bannerLoaded keeps its value and
    // the earlier banner stays.
    After(config.loadDelaySeconds, [this] {
        bannerLoading = false;
        if (Roll(config.bannerFillRate)) {
            bannerLoaded = true;
            Post([] { IronSourceEvents::onBannerAdLoadedEvent.Invoke(); });
        } else {
            Post([] { IronSourceEvents::onBannerAdLoadFailedEvent.Invoke({ErrorNoFill, "No fill"}); });
        }
    });
}

// Hiding is independent of loading: a banner hidden before its load ends stays invisible once
// loaded, until this is called.
void DesktopAdNetwork::displayBanner() { bannerHidden = false; }
void DesktopAdNetwork::hideBanner() { bannerHidden = true; }

// Gives an empty rectangle when no banner is visible. With y pointing up, a top banner on a 1000 x
// 2000 screen starts at y = 2000 - 150 = 1850.
Rect DesktopAdNetwork::bannerScreenRect(int screenWidth, int screenHeight) {
    if (!BannerVisible() || screenWidth <= 0 || screenHeight <= 0) return {};
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    Rect banner = LayoutFor(w, h).banner;
    if (bannerPosition == IronSourceBannerPosition::TOP) banner.y = h - banner.height;
    return banner;
}

// --- the placeholder ---

bool DesktopAdNetwork::CloseUnlocked() const {
    if (showing == FullScreen::None) return false;
    // A rewarded video may be left early (without its reward); an interstitial only at the end.
    return showing == FullScreen::RewardedVideo || countdownDone;
}

void DesktopAdNetwork::CountdownFinished() {
    // Stops Tick from counting further, so this runs once per ad, and unlocks the interstitial's
    // close button.
    countdownDone = true;
    countdown = 0;
    if (showing == FullScreen::RewardedVideo) {
        rewardEarned = true;
        Post([] { IronSourceEvents::onRewardedVideoAdEndedEvent.Invoke(); });
        if (config.rewardedBeforeClosed) {
            Post([] { IronSourceEvents::onRewardedVideoAdRewardedEvent.Invoke(IronSourcePlacement()); });
        }
    }
    // Has to come last: the ended event and an early reward must be queued before the closed
    // event, and rewardEarned must be set for a reward given after closing.
    if (!Interactive()) CloseFullScreen();
}

void DesktopAdNetwork::CloseFullScreen() {
    const FullScreen closed = std::exchange(showing, FullScreen::None);
    if (closed == FullScreen::Interstitial) {
        Post([] { IronSourceEvents::onInterstitialAdClosedEvent.Invoke(); });
    } else if (closed == FullScreen::RewardedVideo) {
        Post([] { IronSourceEvents::onRewardedVideoAdClosedEvent.Invoke(); });
        // CountdownFinished has already queued the reward when rewardedBeforeClosed is true, so
        // the two opposite tests give one reward per completed video. A video left early has
        // rewardEarned false and gets none.
        if (rewardEarned && !config.rewardedBeforeClosed) {
            Post([] { IronSourceEvents::onRewardedVideoAdRewardedEvent.Invoke(IronSourcePlacement()); });
        }
        rewardEarned = false;
        StartVideoLoad(config.loadDelaySeconds);
    }
    countdown = 0;
}

bool DesktopAdNetwork::PressClose() {
    if (!CloseUnlocked()) return false;
    CloseFullScreen();
    return true;
}

// A click neither closes the ad nor stops its count-down, and each further press reports another
// click.
void DesktopAdNetwork::PressAd() {
    if (showing == FullScreen::Interstitial) {
        Post([] { IronSourceEvents::onInterstitialAdClickedEvent.Invoke(); });
    } else if (showing == FullScreen::RewardedVideo) {
        Post([] { IronSourceEvents::onRewardedVideoAdClickedEvent.Invoke(IronSourcePlacement()); });
    }
}

// Does not check for a full-screen ad on top; HandleTouches does that before calling.
void DesktopAdNetwork::PressBanner() {
    if (!BannerVisible()) return;
    Post([] { IronSourceEvents::onBannerAdClickedEvent.Invoke(); });
    Post([] { IronSourceEvents::onBannerAdLeftApplicationEvent.Invoke(); });
}

void DesktopAdNetwork::HandleTouches() {
    const float w = static_cast<float>(Input::ScreenWidth());
    const float h = static_cast<float>(Input::ScreenHeight());
    Layout layout = LayoutFor(w, h);
    if (bannerPosition == IronSourceBannerPosition::TOP) layout.banner.y = h - layout.banner.height;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        // Acting only on the first phase makes a held or dragged finger count as one press.
        if (touch.phase != TouchPhase::Began) continue;
        // Read anew for each touch, since an earlier touch in the same frame may have closed the
        // ad. While one is up, touches outside its button and creative do nothing, and the banner
        // gets none.
        if (showing != FullScreen::None) {
            if (layout.closeButton.Contains(touch.position)) {
                PressClose();
            } else if (layout.creative.Contains(touch.position)) {
                PressAd();
            }
        } else if (BannerVisible() && layout.banner.Contains(touch.position)) {
            PressBanner();
        }
    }
}

// --- the frame ---

void DesktopAdNetwork::Tick(float seconds) {
    if (!paused) {
        // All timers are advanced first and the due ones moved out before any runs: an action may
        // call After, which could reallocate the list during the walk. Actions due in one frame
        // run in the order they were added, not by time left.
        for (auto& t : timers) t.left -= seconds;
        std::vector<std::function<void()>> due;
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->left <= 0) {
                due.push_back(std::move(it->action));
                it = timers.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& action : due) action();  // may add timers: they count from the next frame
        if (showing != FullScreen::None && !countdownDone) {
            countdown -= seconds;
            if (countdown <= 0) CountdownFinished();
        }
    }
    // Comes after the count-down, so an interstitial that finishes in this frame can be closed in
    // it, and before delivery, so the events of a press go out in the same Tick.
    if (Interactive()) HandleTouches();

    // Handlers may call the network again: what they cause is delivered next frame.
    std::vector<std::function<void()>> events;
    // Walking a local list keeps the loop valid when a handler posts and the queue grows.
    events.swap(queue);
    for (auto& event : events) event();
}

void DesktopAdNetwork::DrawOverlay(Painter& painter) const {
    const float w = static_cast<float>(painter.TargetWidth());
    const float h = static_cast<float>(painter.TargetHeight());
    Layout l = LayoutFor(w, h);
    if (bannerPosition == IronSourceBannerPosition::TOP) l.banner.y = h - l.banner.height;

    if (BannerVisible()) {
        painter.FillRect(l.banner, Color(0.98f, 0.62f, 0.18f, 1));
        const float stripe = l.banner.height * 0.5f;
        // LayoutFor keeps the banner at least 1 pixel high, so the step is above 0 and the loop
        // ends even for a target of no height. At a height of 150 the marks are 75 wide and start
        // at 60, 285, 510 and so on.
        for (float x = l.banner.height * 0.4f; x < w; x += stripe * 3) {
            painter.FillRect({x, l.banner.y + l.banner.height * 0.25f, stripe, l.banner.height * 0.5f},
                             Color(1, 0.85f, 0.55f, 1));
        }
    }
    if (showing == FullScreen::None) return;

    painter.FillRect({0, 0, w, h}, Color(0.05f, 0.05f, 0.08f, 0.97f));
    const bool video = showing == FullScreen::RewardedVideo;
    const Color body = video ? Color(0.45f, 0.30f, 0.75f, 1) : Color(0.16f, 0.62f, 0.58f, 1);
    painter.FillRect(l.creative, body);
    const Rect inner{l.creative.x + l.creative.width * 0.1f, l.creative.y + l.creative.height * 0.15f,
                     l.creative.width * 0.8f, l.creative.height * 0.7f};
    painter.FillRect(inner, Color::Lerp(body, Color::White(), 0.25f));
    if (video) {  // a "play" mark
        const Vector2 c{inner.x + inner.width / 2, inner.y + inner.height / 2};
        const float r = std::min(inner.width, inner.height) * 0.25f;
        // The tip is given twice, which folds the four-cornered shape into a triangle pointing
        // right.
        const Vector2 corners[4] = {{c.x - r * 0.6f, c.y - r}, {c.x + r, c.y}, {c.x + r, c.y}, {c.x - r * 0.6f, c.y + r}};
        painter.DrawQuad(corners, Color::White());
    }

    // Count-down: seconds left and a bar that fills up.
    const float done = countdownLength > 0 ? 1.0f - std::clamp(countdown / countdownLength, 0.0f, 1.0f) : 1.0f;
    // With 2 of 5 seconds left, done is 0.6 and the bar is filled to 60 percent. A length of 0
    // counts as finished, which avoids dividing by zero.
    painter.FillRect(l.progress, Color(0.25f, 0.25f, 0.3f, 1));
    painter.FillRect({l.progress.x, l.progress.y, l.progress.width * done, l.progress.height}, Color::White());
    if (!countdownDone) {
        // Rounded up, so 4.2 seconds show as 5 and the last fraction of a second still shows 1.
        DrawSegmentNumber(painter, static_cast<int>(std::ceil(countdown)), l.digits, Color::White());
    } else if (video) {  // reward earned: a tick
        // Drawn from a down to the low corner b and up to c. For digits 140 high at y = 1520 on a
        // 1000 wide screen, that is (430, 1590), (486, 1534) and (584, 1653).
        const Rect& d = l.digits;
        const float s = d.height;
        const Vector2 a{d.x + d.width / 2 - s * 0.5f, d.y + s * 0.5f}, b{d.x + d.width / 2 - s * 0.1f, d.y + s * 0.1f},
            c{d.x + d.width / 2 + s * 0.6f, d.y + s * 0.95f};
        painter.DrawLine(a, b, s * 0.14f, Color(0.4f, 0.9f, 0.45f, 1));
        painter.DrawLine(b, c, s * 0.14f, Color(0.4f, 0.9f, 0.45f, 1));
    }

    // The close button: light when it may be pressed.
    const bool unlocked = CloseUnlocked();
    const Rect& b = l.closeButton;
    painter.FillRect(b, unlocked ? Color(0.95f, 0.95f, 0.95f, 1) : Color(0.3f, 0.3f, 0.33f, 1));
    const Color cross = unlocked ? Color(0.1f, 0.1f, 0.12f, 1) : Color(0.5f, 0.5f, 0.55f, 1);
    const float inset = b.width * 0.25f;
    painter.DrawLine({b.x + inset, b.y + inset}, {b.x + b.width - inset, b.y + b.height - inset}, b.width * 0.1f, cross);
    painter.DrawLine({b.x + inset, b.y + b.height - inset}, {b.x + b.width - inset, b.y + inset}, b.width * 0.1f, cross);
}

// --- the driver ---

void DesktopAdNetworkDriver::Awake() {
    Scene* scene = gameObject()->GetScene();
    GameObject* root = scene->CreateGameObject("DesktopAdNetwork Cover", nullptr, std::make_unique<RectTransform>());
    // The covers hang under a root of their own rather than under the driver's object, so it needs
    // its own survival flag and its own removal in OnDestroy.
    root->SetSurvivesSceneChange(true);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;  // canvas units are pixels
    root->AddComponent<Canvas>()->SetSortingOrder(ShieldSortingOrder);
    auto cover = [&](const char* name) {
        // Created with a RectTransform, which the static_casts here and in RefreshCovers rely on.
        GameObject* go = scene->CreateGameObject(name, root->transform(), std::make_unique<RectTransform>());
        go->AddComponent<Image>()->color = Color::Clear();
        go->SetActive(false);
        return go;
    };
    GameObject* full = cover("FullScreen");
    static_cast<RectTransform*>(full->transform())->StretchToParent();
    bannerCover = cover("Banner");
    fullScreenCover = full;
    shield = root;
}

void DesktopAdNetworkDriver::OnDestroy() {
    if (shield) DestroyImmediate(shield.Get());
}

void DesktopAdNetworkDriver::RefreshCovers() {
    // When the network is gone both flags are false, so the covers are switched off and cannot go
    // on blocking the game's UI.
    auto n = network.lock();
    const bool fullScreen = n && n->Showing() != DesktopAdNetwork::FullScreen::None;
    // The full-screen cover already lies over the banner's strip, so the two are not active
    // together.
    const bool banner = n && n->BannerVisible() && !fullScreen;
    if (fullScreenCover && fullScreenCover->ActiveSelf() != fullScreen) fullScreenCover->SetActive(fullScreen);
    if (bannerCover) {
        if (banner) {
            auto* rt = static_cast<RectTransform*>(bannerCover->transform());
            const float height = DesktopAdNetwork::LayoutFor(static_cast<float>(Screen::width),
                                                             static_cast<float>(Screen::height)).banner.height;
            const bool top = n->BannerPosition() == IronSourceBannerPosition::TOP;
            // Anchors spanning x from 0 to 1 with a size delta of 0 give the full width. Both y
            // anchors sit on one edge, so the size delta's y is the height itself, and the pivot
            // on that edge makes the strip extend inwards. Set again on each refresh, so it
            // follows a resize or a new position.
            rt->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
            rt->SetPivot({0.5f, top ? 1.0f : 0.0f});
            rt->SetAnchoredPosition({0, 0});
            rt->SetSizeDelta({0, height});
        }
        if (bannerCover->ActiveSelf() != banner) bannerCover->SetActive(banner);
    }
}

void DesktopAdNetworkDriver::OnEnable() {
    // The callback captures this, so OnDisable must remove it before the driver goes away.
    overlayId = RenderPipeline::overlayPasses.Add(
        [this](Painter& painter) {
            if (auto n = network.lock()) n->DrawOverlay(painter);
        },
        kOverlayOrder);
}

void DesktopAdNetworkDriver::Update() {
    // Unscaled time keeps loads and count-downs running when the game sets its time scale to 0.
    if (auto n = network.lock()) n->Tick(Time::unscaledDeltaTime);
    RefreshCovers();
}

void DesktopAdNetworkDriver::OnDisable() {
    // An id of 0 stands for no registered pass; resetting it keeps a second call from removing the
    // same pass again.
    if (overlayId) RenderPipeline::overlayPasses.Remove(overlayId);
    overlayId = 0;
}

}  // namespace Engine

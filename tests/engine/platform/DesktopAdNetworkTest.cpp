// The desktop test ad network: event sequences, settings-driven fill and delays,
// delivery from the frame, the placeholder's count-down, close button and drawing.
#include <gtest/gtest.h>

#include "engine/DataPaths.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopAdNetwork.h"
#include "engine/platform/IronSource.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

using namespace Engine;

namespace {

// Writes down every plug-in event as it is delivered.
class EventJournal {
public:
    EventJournal() {
        // note() builds a handler that ignores its arguments, whatever their number and types, so
        // one helper fits events with different signatures. Handlers that report an error code or
        // an availability flag are written out because they need the argument.
        auto note = [this](const char* name) { return [this, name](auto&&...) { events.push_back(name); }; };
        IronSourceEvents::onBannerAdLoadedEvent.Add(note("banner loaded"));
        IronSourceEvents::onBannerAdLoadFailedEvent.Add([this](IronSourceError e) { events.push_back("banner failed " + std::to_string(e.getCode())); });
        IronSourceEvents::onBannerAdClickedEvent.Add(note("banner clicked"));
        IronSourceEvents::onBannerAdLeftApplicationEvent.Add(note("banner left app"));
        IronSourceEvents::onInterstitialAdReadyEvent.Add(note("inter ready"));
        IronSourceEvents::onInterstitialAdLoadFailedEvent.Add([this](IronSourceError e) { events.push_back("inter load failed " + std::to_string(e.getCode())); });
        IronSourceEvents::onInterstitialAdOpenedEvent.Add(note("inter opened"));
        IronSourceEvents::onInterstitialAdShowSucceededEvent.Add(note("inter shown"));
        IronSourceEvents::onInterstitialAdShowFailedEvent.Add([this](IronSourceError e) { events.push_back("inter show failed " + std::to_string(e.getCode())); });
        IronSourceEvents::onInterstitialAdClickedEvent.Add(note("inter clicked"));
        IronSourceEvents::onInterstitialAdClosedEvent.Add(note("inter closed"));
        IronSourceEvents::onRewardedVideoAvailabilityChangedEvent.Add([this](bool a) { events.push_back(a ? "video available" : "video unavailable"); });
        IronSourceEvents::onRewardedVideoAdOpenedEvent.Add(note("video opened"));
        IronSourceEvents::onRewardedVideoAdStartedEvent.Add(note("video started"));
        IronSourceEvents::onRewardedVideoAdEndedEvent.Add(note("video ended"));
        IronSourceEvents::onRewardedVideoAdRewardedEvent.Add(note("video rewarded"));
        IronSourceEvents::onRewardedVideoAdClosedEvent.Add(note("video closed"));
        IronSourceEvents::onRewardedVideoAdClickedEvent.Add(note("video clicked"));
        IronSourceEvents::onRewardedVideoAdShowFailedEvent.Add([this](IronSourceError e) { events.push_back("video show failed " + std::to_string(e.getCode())); });
    }
    // The handlers hold a pointer to this object, so they must be gone before it is. ClearAll
    // removes handlers registered by others as well.
    ~EventJournal() { IronSourceEvents::ClearAll(); }
    // Returns the events gathered so far and leaves the list empty, so a comparison covers just
    // what happened since the previous Take().
    std::vector<std::string> Take() { return std::exchange(events, {}); }

private:
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Fixture for a network driven by simulated frames and mouse input. The delays are short but
// distinct: a load takes 0.5 s, an interstitial 1 s, a video 2 s. Tests step just under or just
// over these limits, so changing the numbers in the constructor means rechecking the StepSeconds
// calls.
class AdNetworkTest : public TestSupport::SceneFixture {
protected:
    // Members are initialised before this body runs, so the network object already exists when the
    // settings are loaded. Its init() comes later, in Start() or in the test, which leaves room
    // for a test to change settings first.
    AdNetworkTest() {
        Log::SetEchoToStderr(false);
        Settings::LoadFromText(R"({"ads": {"loadDelaySeconds": 0.5, "interstitialSeconds": 1, "videoSeconds": 2, "retryDelaySeconds": 1}})");
        Input::Reset();
        Input::SetScreenSize(360, 640);
    }
    // Puts back the process-wide state that the fixture or a test changed, so that later tests
    // don't inherit it. This body runs while the network and the journal are still alive, as
    // members are destroyed after it.
    ~AdNetworkTest() override {
        Screen::width = savedWidth;
        Screen::height = savedHeight;
        Settings::Clear();
        Input::Reset();
        Log::SetEchoToStderr(true);
    }

    // The key has the form init() accepts, eight hexadecimal characters. Non-interactive ads close
    // by themselves when their count-down ends, while interactive ones wait for a tap on the close
    // button.
    void Start(bool interactive = false) {
        network->SetInteractive(interactive);
        network->init("3fa0e19b");
    }
    // Converts at sixty frames a second and adds one frame, so that a limit of exactly this length
    // is passed and not just reached. For example 0.5 gives 31 frames and 2 gives 121.
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds * 60) + 1); }
    // A press and release at a screen point, one frame each.
    void Tap(Vector2 at) {
        Input::BeginFrame();
        Input::SimulateMouse(PointerAction::Down, at);
        StepFrames(1);
        Input::BeginFrame();
        Input::SimulateMouse(PointerAction::Up, at);
        StepFrames(1);
        Input::BeginFrame();
        StepFrames(1);
    }
    static Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    // Uses the same 360 by 640 size that the constructor gives to Input, so the centres of these
    // rectangles can be used directly as tap positions.
    DesktopAdNetwork::Layout Layout() const { return DesktopAdNetwork::LayoutFor(360, 640); }

    // Read before the constructor body and before any test changes Screen, so the destructor can
    // restore the real values.
    const int savedWidth = Screen::width;
    const int savedHeight = Screen::height;
    // Declared before the network so that it is destroyed after it: events raised while the
    // network goes away would still find a live journal.
    EventJournal journal;
    std::shared_ptr<DesktopAdNetwork> network = std::make_shared<DesktopAdNetwork>();
};

TEST_F(AdNetworkTest, WithoutAValidKeyEverythingFailsAndTheKeyIsNotLogged) {
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines(
        "[DesktopAdNetwork] the application key (setting ads.appKey) is missing or not 8 hexadecimal characters; ads "
        "stay off",
        1);
    network->init("secret-key-1234");
    EXPECT_FALSE(network->IsInitialized());
    // The error line names the setting and the expected form of the key, but must not repeat the
    // value that was given.
    EXPECT_FALSE(log.Contains("secret-key-1234"));
    network->loadInterstitial();
    network->loadBanner(IronSourceBannerSize::BANNER, IronSourceBannerPosition::BOTTOM);
    network->showRewardedVideo();
    EXPECT_TRUE(journal.Take().empty()) << "events arrive with the frame, not inside the call";
    StepFrames(1);
    // Failures are queued in the order of the calls and delivered together in one frame. The two
    // loads report 508, the show reports 520.
    EXPECT_EQ(journal.Take(), (Events{"inter load failed 508", "banner failed 508", "video show failed 520"}));
    // Two seconds is longer than the load delay of 0.5 s and the retry delay of 1 s, so a hidden
    // retry would show up here.
    StepSeconds(2);
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(AdNetworkTest, InterstitialLoadsAfterTheDelayOnceAndShowsItsSequence) {
    Start();
    network->loadInterstitial();
    network->loadInterstitial();  // while loading: nothing more
    // 25 frames, about 0.42 s, which is still short of the 0.5 s load delay.
    StepSeconds(0.4f);
    EXPECT_FALSE(network->isInterstitialReady());
    // 13 more frames make 38 in all, about 0.63 s, so the load is now due.
    StepSeconds(0.2f);
    EXPECT_TRUE(network->isInterstitialReady());
    // The rewarded video needs no load call. Its loading begins with init(), before the
    // interstitial was asked for, so it is reported first.
    EXPECT_EQ(journal.Take(), (Events{"video available", "inter ready"}));
    // The counter records both calls, although the second one started no new load and \"inter
    // ready\" came once.
    EXPECT_EQ(network->InterstitialLoadRequests(), 2);

    network->showInterstitial();
    StepFrames(1);
    EXPECT_EQ(journal.Take(), (Events{"inter opened", "inter shown"}));
    EXPECT_EQ(network->Showing(), DesktopAdNetwork::FullScreen::Interstitial);
    // Showing uses up the loaded ad, so a further one has to be loaded before the next show.
    EXPECT_FALSE(network->isInterstitialReady());
    // 61 frames on top of the one already stepped take the ad past its 1 s count-down, and without
    // an interactive window it closes by itself.
    StepSeconds(1);
    EXPECT_EQ(journal.Take(), (Events{"inter closed"}));
    EXPECT_EQ(network->Showing(), DesktopAdNetwork::FullScreen::None);

    // Unlike the video, an interstitial isn't reloaded after it closes, so this show has nothing
    // to present and fails.
    network->showInterstitial();
    StepFrames(1);
    EXPECT_EQ(journal.Take(), (Events{"inter show failed 520"}));
}

TEST_F(AdNetworkTest, FillRatesDecideBetweenFillAndNoFill) {
    // Rates of 0 and 1 take chance out of the test: the first never fills, the second fills each
    // time. Both are set before Start() so that they apply from the first load.
    Settings::Set("ads.fillRate", 0.0);
    Settings::Set("ads.bannerFillRate", 1.0);
    Start();
    network->loadInterstitial();
    network->loadBanner(IronSourceBannerSize::BANNER, IronSourceBannerPosition::BOTTOM);
    // Long enough for several retries at 1 s each. The list below still has a single interstitial
    // failure, so the network leaves repeating that load to its caller. The unfilled video raises
    // no event at all.
    StepSeconds(3);
    EXPECT_EQ(journal.Take(), (Events{"inter load failed 509", "banner loaded"}));
    EXPECT_FALSE(network->isRewardedVideoAvailable()) << "video fill follows ads.fillRate";
    // A loaded banner is visible without a displayBanner() call unless it was hidden before.
    EXPECT_TRUE(network->BannerVisible());
}

// Runs the same video twice, changing just the order of the reward and close events. Callers have
// to cope with both orders, so the full sequence is compared in each round.
TEST_F(AdNetworkTest, RewardedVideoRunsToItsRewardInTheChosenOrder) {
    for (const bool rewardFirst : {true, false}) {
        Settings::Set("ads.rewardedBeforeClosed", rewardFirst);
        // A new network for each round starts without a loaded video. The journal stays the same,
        // and its Take() calls leave it empty between the rounds.
        network = std::make_shared<DesktopAdNetwork>();
        Start();
        StepSeconds(0.6f);
        EXPECT_EQ(journal.Take(), (Events{"video available"}));
        network->showRewardedVideo();
        StepFrames(1);
        // The availability change falls between opened and started because showing the video uses
        // up the loaded one.
        EXPECT_EQ(journal.Take(), (Events{"video opened", "video unavailable", "video started"}));
        EXPECT_FALSE(network->isRewardedVideoAvailable());
        // With the frame already stepped this passes the 2 s count-down. No \"video available\" is
        // in the list below, although 2 s is far more than the load delay, so the next load
        // doesn't complete while a video is on screen.
        StepSeconds(2);
        EXPECT_EQ(journal.Take(), rewardFirst ? (Events{"video ended", "video rewarded", "video closed"})
                                              : (Events{"video ended", "video closed", "video rewarded"}));
        StepSeconds(0.6f);
        EXPECT_EQ(journal.Take(), (Events{"video available"})) << "the next video loads by itself";
    }
}

// The close button of a video works from the start, unlike that of an interstitial. Closing
// halfway through the 2 s must give \"video closed\" alone, without the ended and rewarded events.
TEST_F(AdNetworkTest, ClosingAVideoEarlyForfeitsTheReward) {
    Start(true);
    StepSeconds(0.6f);
    network->showRewardedVideo();
    StepSeconds(1);
    // Drops the opening events so that the next list holds just what the tap caused.
    journal.Take();
    Tap(Centre(Layout().closeButton));
    EXPECT_EQ(journal.Take(), (Events{"video closed"}));
    EXPECT_EQ(network->Showing(), DesktopAdNetwork::FullScreen::None);
}

TEST_F(AdNetworkTest, InWindowModeTheAdWaitsForTheCloseButton) {
    Start(true);
    StepSeconds(0.6f);
    network->showRewardedVideo();
    // 133 frames take the video beyond its 2 s, at which point a non-interactive one would have
    // closed.
    StepSeconds(2.2f);
    EXPECT_EQ(network->Showing(), DesktopAdNetwork::FullScreen::RewardedVideo) << "a person closes it";
    // Whatever the show and the end of the count-down raised is dropped here, so the lists below
    // contain just what the taps cause.
    journal.Take();
    // A tap on the creative counts as a click and leaves the ad open, which is why the close
    // button can still be used afterwards.
    Tap(Centre(Layout().creative));
    EXPECT_EQ(journal.Take(), (Events{"video clicked"}));
    Tap(Centre(Layout().closeButton));
    EXPECT_EQ(journal.Take(), (Events{"video closed"}));

    // An interstitial's close button is locked until its count-down ends.
    network->loadInterstitial();
    StepSeconds(0.6f);
    network->showInterstitial();
    StepFrames(1);
    // Besides the opening events this drops the \"video available\" of the next video, which loads
    // during the wait after the last one was closed.
    journal.Take();
    EXPECT_FALSE(network->CloseUnlocked());
    // The count-down has run for one frame of its 1 s, so this tap must do nothing. The final list
    // proves that it raised no click event either.
    Tap(Centre(Layout().closeButton));
    EXPECT_EQ(network->Showing(), DesktopAdNetwork::FullScreen::Interstitial);
    StepSeconds(1);
    EXPECT_TRUE(network->CloseUnlocked());
    Tap(Centre(Layout().closeButton));
    EXPECT_EQ(journal.Take(), (Events{"inter closed"}));
}

TEST_F(AdNetworkTest, BannerShowsHidesAndTakesClicksAtTheBottom) {
    Start(true);
    // Hiding before there is a banner is remembered: the load still completes and is reported, but
    // the banner stays off screen.
    network->hideBanner();
    network->loadBanner(IronSourceBannerSize::BANNER, IronSourceBannerPosition::BOTTOM);
    StepSeconds(0.6f);
    EXPECT_TRUE(network->BannerLoaded());
    EXPECT_FALSE(network->BannerVisible());
    // This tap hits the place of the hidden banner and must not count. The final list has a single
    // click, which belongs to the second tap.
    Tap(Centre(Layout().banner));
    network->displayBanner();
    EXPECT_TRUE(network->BannerVisible());
    Tap(Centre(Layout().banner));
    Tap({180, 400});  // elsewhere: not the banner
    // One tap on the visible banner gives two events, the click and then leaving the application.
    EXPECT_EQ(journal.Take(), (Events{"video available", "banner loaded", "banner clicked", "banner left app"}));
    // Displaying the hidden banner reuses the one already loaded and asks for no other.
    EXPECT_EQ(network->BannerLoadRequests(), 1);
}

TEST_F(AdNetworkTest, PauseFreezesTheCountDown) {
    Start();
    StepSeconds(0.6f);
    network->showRewardedVideo();
    StepFrames(1);
    network->onApplicationPause(true);
    // Five seconds would finish the 2 s video more than twice over if frames counted during the
    // pause. After the resume a further 2 s is enough to close it.
    StepSeconds(5);
    EXPECT_EQ(network->Showing(), DesktopAdNetwork::FullScreen::RewardedVideo);
    network->onApplicationPause(false);
    StepSeconds(2);
    EXPECT_EQ(network->Showing(), DesktopAdNetwork::FullScreen::None);
}

TEST_F(AdNetworkTest, TheDriverSurvivesSceneChangesAndGoesWithTheNetwork) {
    Start();
    GameObject* driver = scene.Find("DesktopAdNetwork");
    ASSERT_NE(driver, nullptr);
    // The driver object passes frames to the network, so it has to outlast the scene that was
    // loaded when it was made.
    scene.UnloadAll();
    StepFrames(1);
    EXPECT_NE(scene.Find("DesktopAdNetwork"), nullptr);
    // Dropping this reference must destroy the network. If the driver owned it, the two would keep
    // each other alive and the object would still be found.
    network.reset();
    StepFrames(1);
    EXPECT_EQ(scene.Find("DesktopAdNetwork"), nullptr);
}

// Draws real pixels without a window. The load delay of 0.1 s is over within ten frames, about
// 0.17 s, and the 4 s video is still running when the picture is taken.
class AdNetworkDrawing : public RenderTest::HeadlessFixture {
protected:
    AdNetworkDrawing() {
        Settings::LoadFromText(R"({"ads": {"loadDelaySeconds": 0.1, "videoSeconds": 4}})");
        network->init("3fa0e19b");
    }
    ~AdNetworkDrawing() override { Settings::Clear(); }
    std::shared_ptr<DesktopAdNetwork> network = std::make_shared<DesktopAdNetwork>();
};

TEST_F(AdNetworkDrawing, PlaceholderAndBannerAreDrawnOverTheScene) {
    const auto layout = DesktopAdNetwork::LayoutFor(ScreenWidth, ScreenHeight);
    network->loadBanner(IronSourceBannerSize::BANNER, IronSourceBannerPosition::BOTTOM);
    StepFrames(10);
    auto image = Capture();
    ASSERT_TRUE(image);
    // Screen points count from the bottom, so half the banner's height is the middle of the strip.
    // The last argument is the tolerance allowed for the colour.
    EXPECT_TRUE(RenderTest::Near(image->AtScreen(5, layout.banner.height / 2), {250, 158, 46, 255}, 4));
    EXPECT_EQ(image->AtScreen(180, 400), RenderTest::Blue) << "no full-screen ad yet";

    EXPECT_FALSE(network->Interactive()) << "headless";
    network->showRewardedVideo();
    StepFrames(1);
    image = Capture();
    ASSERT_TRUE(image);
    // The samples lie two pixels inside the corners, which keeps them clear of the edges and of
    // whatever is drawn in the centre.
    const auto& close = layout.closeButton;
    EXPECT_TRUE(RenderTest::Near(image->AtScreen(close.x + 2, close.y + 2), {242, 242, 242, 255}, 4));
    EXPECT_TRUE(RenderTest::Near(image->AtScreen(layout.creative.x + 2, layout.creative.y + 2), {115, 77, 191, 255}, 6));
    // The same point was the scene's blue before the show, so the placeholder must now cover it.
    EXPECT_NE(image->AtScreen(180, 400), RenderTest::Blue);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the cover test a suite name of its own.
class AdNetworkCover : public AdNetworkTest {};

// Checks input rather than drawing: a raycast must find something other than the game's image
// wherever an ad lies, and that image again once the ad is gone. Otherwise touches on an ad would
// also reach the game.
TEST_F(AdNetworkCover, TheAdAndTheBannerCoverTheUiUnderThem) {
    // The game's UI: one full-screen image that takes touches.
    Screen::width = 360;
    Screen::height = 640;
    GameObject* canvasObject = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
    // Constant pixel size keeps canvas units equal to screen pixels, so the stretched image covers
    // exactly the points tested below.
    canvasObject->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    canvasObject->AddComponent<Canvas>();
    GameObject* under = GameObject::Create("picUnder", canvasObject->transform(), std::make_unique<RectTransform>());
    static_cast<RectTransform*>(under->transform())->StretchToParent();
    Graphic* game = under->AddComponent<Image>();

    Start(true);
    StepSeconds(0.6f);
    EventSystem* events = EventSystem::current();
    ASSERT_NE(events, nullptr);
    auto topAt = [&](Vector2 p) { return events->Raycast(p); };
    // The middle lies under a full-screen ad but outside the banner strip; the other point is ten
    // pixels above the bottom edge, inside the strip.
    const Vector2 middle{180, 320}, bottom{180, 10};
    EXPECT_EQ(topAt(middle), game) << "no ad: the game's UI is on top";

    network->showRewardedVideo();
    StepFrames(1);
    auto* driver = scene.FindObjectOfType<DesktopAdNetworkDriver>();
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->FullScreenCover()->ActiveSelf());
    EXPECT_NE(topAt(middle), game);
    EXPECT_NE(topAt(Centre(Layout().closeButton)), game);
    Tap(Centre(Layout().closeButton));
    // The cover is switched off and not destroyed, so the driver can still be asked for it here.
    EXPECT_FALSE(driver->FullScreenCover()->ActiveSelf());
    EXPECT_EQ(topAt(middle), game);

    network->loadBanner(IronSourceBannerSize::BANNER, IronSourceBannerPosition::BOTTOM);
    StepSeconds(0.6f);
    EXPECT_TRUE(driver->BannerCover()->ActiveSelf());
    EXPECT_NE(topAt(bottom), game) << "the banner strip is over the game";
    // The banner's cover must be no larger than its strip, or the rest of the game would stop
    // taking touches.
    EXPECT_EQ(topAt(middle), game);
    network->hideBanner();
    StepFrames(1);
    EXPECT_EQ(topAt(bottom), game);
}

}  // namespace

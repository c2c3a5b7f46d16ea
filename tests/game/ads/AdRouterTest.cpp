// The ad router, its callback holders and the ironSource adapter over the desktop test
// network.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "game/ads/ADAction.h"
#include "game/ads/AdsTestSupport.h"
#include "game/ads/IronsourceSDK.h"
#include "game/ads/NimbrookAdManager.h"
#include "game/core/GameContext.h"
#include "support/ErrorLines.h"

using namespace Game;
using Zelko::Library::NimbrookAdManager;

namespace {

// Follows ad calls and events along their path: static router calls go down through the single
// adapter to the desktop network, and plug-in events come back up into the callback holders for
// video, interstitial and banner. The first two tests need only a bare holder; the rest use a
// fixture that installs a network with 0.5 s loads. Order matters in those: settings first, then
// the adapter, then at least one stepped frame so that it can start the plug-in, then enough time
// for a load. The listeners capture local journals by reference, so the journal must outlive the
// events being stepped.
TEST(ADActionTest, FiresOnlyWhatIsSet) {
    ADAction action;
    EXPECT_NO_THROW({
        action.FuncOnLoad();
        action.FuncOnLoadFail("r");
        action.FuncOnShow();
        action.FuncOnClick();
        action.FuncOnReward();
        action.FuncOnClose();
    });
    std::string reason;
    int closes = 0;
    action.onLoadFail = [&](const std::string& r) { reason = r; };
    action.onClose = [&] { ++closes; };
    action.FuncOnLoadFail("no fill");
    action.FuncOnClose();
    action.FuncOnReward();
    EXPECT_EQ(reason, "no fill");
    EXPECT_EQ(closes, 1);
}

// The running callback assigns over the very slot it was started from. Firing must therefore not
// depend on the slot still holding the old closure, and the replacement must wait for the next
// call: one FuncOnClose gives "first", the next gives "second".
TEST(ADActionTest, ACallbackMayReplaceItsOwnHolderWhileRunning) {
    ADAction action;
    std::vector<std::string> journal;
    action.onClose = [&] {
        journal.push_back("first");
        action.onClose = [&] { journal.push_back("second"); };
    };
    action.FuncOnClose();
    action.FuncOnClose();
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
}

class RouterTest : public AdsTest::AdsFixture {
protected:
    // Returns a raw pointer that the test does not own; it is good only while the game object
    // lives. No frame has been stepped yet, so callers step before they expect the network to be
    // initialised.
    IronsourceSDK* AddAdapter(const std::string& name = "IronsourceSDK") {
        return Engine::GameObject::Create(name)->AddComponent<IronsourceSDK>();
    }
};

TEST_F(RouterTest, ListenersReplaceTheNamedFieldsOnly) {
    std::vector<std::string> journal;
    NimbrookAdManager::adVideo().FuncOnReward();  // nothing installed yet: nothing happens
    // onLoad is not among the listener setter's parameters, so both installs below must leave it
    // alone.
    NimbrookAdManager::adVideo().onLoad = [&] { journal.push_back("load kept"); };
    NimbrookAdManager::SetShowRewardAdListener([&] { journal.push_back("show1"); }, nullptr, nullptr,
                                               [&] { journal.push_back("reward1"); });
    // The second install replaces the first instead of adding to it: only show2 and reward2 may
    // appear. Close goes from nullptr to a real callback, the third argument.
    NimbrookAdManager::SetShowRewardAdListener([&] { journal.push_back("show2"); }, nullptr,
                                               [&] { journal.push_back("close2"); }, [&] { journal.push_back("reward2"); });
    NimbrookAdManager::adVideo().FuncOnShow();
    NimbrookAdManager::adVideo().FuncOnReward();
    NimbrookAdManager::adVideo().FuncOnClose();
    NimbrookAdManager::adVideo().FuncOnLoad();
    EXPECT_EQ(journal, (std::vector<std::string>{"show2", "reward2", "close2", "load kept"}));

    journal.clear();
    NimbrookAdManager::adBanner().onShow = [&] { journal.push_back("banner show kept"); };
    NimbrookAdManager::SetLoadBannerAdListener([&] { journal.push_back("banner load"); }, nullptr);
    NimbrookAdManager::adBanner().FuncOnLoad();
    NimbrookAdManager::adBanner().FuncOnShow();
    NimbrookAdManager::SetShowInterstitialAdListener(nullptr, nullptr, [&] { journal.push_back("inter close"); });
    NimbrookAdManager::adInterstitial().FuncOnClose();
    NimbrookAdManager::adInterstitial().FuncOnReward();  // never set for interstitials
    EXPECT_EQ(journal, (std::vector<std::string>{"banner load", "banner show kept", "inter close"}));
}

TEST_F(RouterTest, WithoutTheAdapterCallsAreLoggedAndReadNotReady) {
    TestSupport::LogCatcher log;
    // Expected error lines are declared before the calls that log them, one for each of the four
    // router calls made without an adapter.
    TestSupport::ExpectErrorLines("NimbrookAdManager.IsRewardAdReady: no IronsourceSDK in the scene", 1);
    TestSupport::ExpectErrorLines("NimbrookAdManager.IsInterstitialAdReady: no IronsourceSDK in the scene", 1);
    TestSupport::ExpectErrorLines("NimbrookAdManager.ShowRewardAd: no IronsourceSDK in the scene", 1);
    TestSupport::ExpectErrorLines("NimbrookAdManager.LoadBannerAd: no IronsourceSDK in the scene", 1);
    EXPECT_FALSE(NimbrookAdManager::IsRewardAdReady());
    EXPECT_FALSE(NimbrookAdManager::IsInterstitialAdReady());
    NimbrookAdManager::ShowRewardAd();
    NimbrookAdManager::LoadBannerAd();
    EXPECT_TRUE(log.Contains("NimbrookAdManager.IsRewardAdReady: no IronsourceSDK in the scene"));
    EXPECT_TRUE(log.Contains("NimbrookAdManager.LoadBannerAd: no IronsourceSDK in the scene"));
    EXPECT_EQ(network->BannerLoadRequests(), 0);
}

TEST_F(RouterTest, SecondAdapterDestroysItselfAndThePlugInStartsOnce) {
    TestSupport::LogCatcher log;
    IronsourceSDK* first = AddAdapter("first");
    AddAdapter("second");
    // The first adapter already holds the instance before any frame runs; adding a second must not
    // take it over.
    EXPECT_EQ(IronsourceSDK::Instance(), first);
    StepFrames(2);
    EXPECT_EQ(scene.Find("second"), nullptr);
    EXPECT_TRUE(network->IsInitialized());
    EXPECT_FALSE(log.Contains("init called again"));
    // A count of one shows that the duplicate left no subscription behind; with two, each ready
    // event would be handled twice.
    EXPECT_EQ(Engine::IronSourceEvents::onInterstitialAdReadyEvent.Count(), 1u);
    EXPECT_TRUE(Engine::IronSourceConfig::Instance().ClientSideCallbacks());
    EXPECT_EQ(IronsourceSDK::appKey(), "3fa0e19b");
}

TEST_F(RouterTest, TwoLoadsIssueOnePlugInLoadAndAReadyAdNone) {
    IronsourceSDK* sdk = AddAdapter();
    StepFrames(1);
    sdk->LoadInterstitial();
    // The first call has raised isLoadingInter, so this one must stop before the network. The
    // later call, made with the flag down, is stopped by the ready ad instead, and the count stays
    // at 1.
    sdk->LoadInterstitial();
    EXPECT_TRUE(sdk->isLoadingInter);
    EXPECT_EQ(network->InterstitialLoadRequests(), 1);
    // 0.6 s becomes ceil(36) + 1 = 37 frames, just past the fixture's load delay of 0.5 s.
    StepSeconds(0.6f);
    EXPECT_FALSE(sdk->isLoadingInter) << "InterstitialAdReadyEvent clears the flag";
    EXPECT_TRUE(NimbrookAdManager::IsInterstitialAdReady());
    sdk->LoadInterstitial();
    EXPECT_EQ(network->InterstitialLoadRequests(), 1);
}

TEST_F(RouterTest, InterstitialEventsReachTheHolder) {
    // A fill rate of zero makes the load fail; it is set before the adapter exists, so no load can
    // run under another rate.
    Engine::Settings::Set("ads.interstitialFillRate", 0.0);
    IronsourceSDK* sdk = AddAdapter();
    StepFrames(1);
    std::vector<std::string> journal;
    NimbrookAdManager::adInterstitial().onLoadFail = [&](const std::string& r) { journal.push_back("fail:" + r); };
    NimbrookAdManager::LoadInterstitialAd();
    StepSeconds(0.6f);
    EXPECT_FALSE(sdk->isLoadingInter);
    EXPECT_EQ(journal, (std::vector<std::string>{"fail:code: 509, description: No fill"}));

    // A filling network: shown, then closed when its count-down ends.
    Engine::Settings::Set("ads.interstitialFillRate", 1.0);
    auto filling = std::make_shared<Engine::DesktopAdNetwork>();
    filling->SetInteractive(false);
    Engine::IronSource::SetAgent(filling);
    // The adapter has already made its init call, on the fixture's network, so the replacement is
    // initialised by hand with the same key.
    filling->init("3fa0e19b");
    NimbrookAdManager::SetShowInterstitialAdListener([&] { journal.push_back("show"); }, [&] { journal.push_back("click"); },
                                                     [&] { journal.push_back("close"); });
    journal.clear();
    NimbrookAdManager::LoadInterstitialAd();
    StepSeconds(0.6f);
    NimbrookAdManager::ShowInterstitialAd();
    StepFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"show"}));
    // The interstitial lasts 1 s. The two frames before this left it open, which is why the
    // journal held only "show"; 1.1 s carries it past the end.
    StepSeconds(1.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"show", "close"}));
    EXPECT_FALSE(NimbrookAdManager::IsInterstitialAdReady()) << "an interstitial shows once";
}

TEST_F(RouterTest, RewardAndCloseFireOnceInEitherOrder) {
    for (const bool rewardFirst : {true, false}) {
        // Each round is a run of its own: its adapter goes before its game context.
        AdsTest::ResetPluginState();
        const Game::ContextScope round;
        // Decides whether the network reports the reward before or after the close. Listeners may
        // rely on neither order, only on each event arriving once.
        Engine::Settings::Set("ads.rewardedBeforeClosed", rewardFirst);
        auto net = std::make_shared<Engine::DesktopAdNetwork>();
        net->SetInteractive(false);
        Engine::IronSource::SetAgent(net);
        IronsourceSDK* sdk = AddAdapter("adapter" + std::to_string(rewardFirst));
        // No load is asked for here: once the adapter has started the plug-in, a video becomes
        // ready after the 0.5 s delay.
        StepSeconds(0.6f);
        ASSERT_TRUE(sdk->IsReadyVideo());
        std::vector<std::string> journal;
        NimbrookAdManager::SetShowRewardAdListener([&] { journal.push_back("show"); }, nullptr,
                                                   [&] { journal.push_back("close"); }, [&] { journal.push_back("reward"); });
        NimbrookAdManager::ShowRewardAd();
        EXPECT_FALSE(sdk->IsReadyVideo());
        // Outlasts the 2 s video, so both its reward and its close have arrived by the comparison.
        StepSeconds(2.5f);
        EXPECT_EQ(journal, rewardFirst ? (std::vector<std::string>{"show", "reward", "close"})
                                       : (std::vector<std::string>{"show", "close", "reward"}));
        StepSeconds(0.6f);
        EXPECT_TRUE(sdk->IsReadyVideo()) << "the network loads the next video by itself";
        // The scene owns the adapter, so the end of the loop body would not remove it. Left alive,
        // it would meet the next round as an existing instance.
        Engine::DestroyImmediate(sdk->gameObject());
    }
}

TEST_F(RouterTest, InactiveAdapterNeverStartsThePlugInButBannerCallsGoThrough) {
    // Set before the adapter is created, so its start-up already sees false.
    IronsourceSDK::isActive() = false;
    IronsourceSDK* sdk = AddAdapter();
    StepSeconds(1);
    EXPECT_FALSE(network->IsInitialized());
    EXPECT_FALSE(sdk->IsReadyVideo());
    EXPECT_FALSE(sdk->IsReadyInterstitial());
    sdk->LoadInterstitial();
    EXPECT_EQ(network->InterstitialLoadRequests(), 0);
    // Unlike LoadInterstitial, the banner call has no check of the active flag: the request is
    // counted although the network was never initialised.
    sdk->LoadBanner();
    EXPECT_EQ(network->BannerLoadRequests(), 1);
}

TEST_F(RouterTest, BannerIsShownAtTheBottomWhereverItIsAskedFor) {
    AddAdapter();
    StepFrames(1);
    std::string failure;
    NimbrookAdManager::SetLoadBannerAdListener(nullptr, [&](const std::string& r) { failure = r; });
    NimbrookAdManager::HideBannerAd();
    NimbrookAdManager::ShowBannerAd(BannerAdPosition::TOP);  // before any load: passed on as it is
    EXPECT_FALSE(network->BannerVisible());
    NimbrookAdManager::LoadBannerAd();
    StepSeconds(0.6f);
    EXPECT_TRUE(network->BannerVisible());
    // The earlier request for TOP leaves no trace. LoadBannerAd alone brings the banner up, with
    // no further ShowBannerAd, and at the bottom.
    EXPECT_EQ(network->BannerPosition(), Engine::IronSourceBannerPosition::BOTTOM);
    EXPECT_FALSE(NimbrookAdManager::IsBannerAdRready()) << "the router never reports a banner ready";
    EXPECT_TRUE(failure.empty());
}

TEST_F(RouterTest, MissingOrMalformedKeyLeavesTheNetworkOffWithoutLoggingIt) {
    // Ten characters, several of them not hexadecimal, so it breaks both parts of the key rule.
    Engine::Settings::Set("ads.appKey", "not-a-key!");
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines(
        "the application key (setting ads.appKey) is missing or not 8 hexadecimal characters", 1);
    AddAdapter();
    StepFrames(1);
    EXPECT_FALSE(network->IsInitialized());
    EXPECT_TRUE(log.Contains("ads.appKey"));
    // The log may name the setting but must not repeat the rejected value.
    EXPECT_FALSE(log.Contains("not-a-key!"));
    std::string failure;
    NimbrookAdManager::SetLoadBannerAdListener(nullptr, [&](const std::string& r) { failure = r; });
    NimbrookAdManager::LoadBannerAd();
    StepFrames(1);
    // The banner request still reaches the network, which answers through the load-fail listener.
    // One frame is enough, as this refusal does not wait for the load delay.
    EXPECT_EQ(failure, "code: 508, description: Init not done");
}

}  // namespace

namespace {

TEST_F(RouterTest, ApplicationPauseReachesThePlugIn) {
    AddAdapter();
    StepSeconds(0.6f);
    NimbrookAdManager::ShowRewardAd();
    StepFrames(1);
    scene.BroadcastApplicationPause(true);
    // Longer than the whole 2 s video, so it would have ended here had the pause not reached the
    // network.
    StepSeconds(3);
    EXPECT_EQ(network->Showing(), Engine::DesktopAdNetwork::FullScreen::RewardedVideo) << "paused: the video waits";
    scene.BroadcastApplicationPause(false);
    // Paused time does not count: almost all of the 2 s is still to play, hence 2.1 s and not a
    // frame or two.
    StepSeconds(2.1f);
    EXPECT_EQ(network->Showing(), Engine::DesktopAdNetwork::FullScreen::None);
}

}  // namespace

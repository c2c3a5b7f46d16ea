// The ad and analytics facade over the real adapter, the desktop test network and the
// desktop publisher SDK.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "game/ads/AdsTestSupport.h"
#include "game/ads/IronsourceSDK.h"
#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"

using namespace Game;
using AdsTest::Texts;

namespace {

// Puts a started facade and a recorder for the reward event on top of the shared ads fixture.
// Tests step simulated time, then compare what reached the Java side through bridge with what was
// asked of the ad network through network.
class SDKManagerTest : public AdsTest::AdsFixture {
protected:
    ~SDKManagerTest() override {
        // The dispatcher outlives each test, and the handler added by ListenForRewards captures
        // this fixture, so it has to go before the fixture does. A test that never listened passes
        // through here too, as removing an unknown name changes nothing.
        EventDispatcher::Instance().RemoveListenerTriggerAll(EventNameList::OnViewVideo);
    }

    // The adapter and the facade on their persistent objects, started, with the first
    // video and interstitial loaded.
    SDKManager* Start() {
        Engine::GameObject::Create("IronsourceSDK")->AddComponent<IronsourceSDK>();
        manager = Engine::GameObject::Create("SDKManager")->AddComponent<SDKManager>();
        // Stepping runs the start step, which asks for the interstitial, and gives the pending
        // loads time to finish. Without it the tests that show an ad straight after Start would
        // find none ready.
        StepSeconds(0.6f);
        return manager;
    }

    // Records every "OnViewVideo" with its payload, and how many reward-finish calls had
    // reached the Java side at that moment.
    void ListenForRewards() {
        EventDispatcher::Instance().AddListenerTrigger(
            EventNameList::OnViewVideo, EventHandler(this, "reward", [this](const EventData& data) {
                // The payload is kept as its number, so VideoCallBack::Reward is compared as 3.
                payloads.push_back(static_cast<int>(data.Get<VideoCallBack>()));
                // Counting inside the handler fixes the order of two effects: 0 means the event
                // was published before logAdvRewarded was called, which a count taken after the
                // video could not show.
                finishCallsAtEvent.push_back(bridge->Calls("logAdvRewarded").size());
            }));
    }

    // Lets a test skip what start-up logged. The start index is clamped to the size, so a record
    // that has become shorter gives an empty list rather than an iterator past the end. With 7
    // calls and a start of 5, the last two names come back.
    std::vector<std::string> MethodsAfter(std::size_t start) const {
        auto all = bridge->Methods();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(start, all.size())), all.end()};
    }

    // Searches from the end, so the newest ad operation record wins when several were written. The
    // result points into `lines`, which the caller must therefore keep in a variable for as long
    // as it uses the pointer, and it is null when there is no such record.
    const nlohmann::json* AdOperationRecord(const std::vector<nlohmann::json>& lines) const {
        auto it = std::find_if(lines.rbegin(), lines.rend(),
                               [](const nlohmann::json& l) { return l["event"] == "XGAME_ADV_OPERATION_DEBUG"; });
        return it == lines.rend() ? nullptr : &*it;
    }

    // Null until Start runs; the first test builds its components itself and leaves it so.
    SDKManager* manager = nullptr;
    std::vector<int> payloads;
    // Grows together with payloads, one entry per event, so equal indexes in the two lists belong
    // to the same event.
    std::vector<std::size_t> finishCallsAtEvent;
};

TEST_F(SDKManagerTest, CreationInitialisesOnceAndStartLoadsAnInterstitial) {
    Engine::GameObject::Create("IronsourceSDK")->AddComponent<IronsourceSDK>();
    SDKManager* first = Engine::GameObject::Create("SDKManager")->AddComponent<SDKManager>();
    Engine::GameObject::Create("SDKManager copy")->AddComponent<SDKManager>();
    EXPECT_EQ(SDKManager::Instance(), first);
    EXPECT_EQ(scene.Find("SDKManager copy"), nullptr) << "the copy destroys its object at once";
    EXPECT_TRUE(first->gameObject()->SurvivesSceneChange());
    EXPECT_TRUE(NimbrookSDK::Inited());
    // One call in spite of two components shows that the copy left without repeating the set-up.
    EXPECT_EQ(bridge->Calls("setPersonalizedAdAgree").size(), 1u);
    EXPECT_TRUE(NimbrookSDK::IsPersonalizedAdAgree());
    EXPECT_TRUE(first->isCanShowBanner);
    EXPECT_FALSE(first->IsBannerAdRready());

    // What is checked above comes from creation alone. The first frame runs the start step, which
    // logs the main page and requests the interstitial.
    StepFrames(1);
    EXPECT_EQ(bridge->Calls("logMainPageShow").size(), 1u);
    EXPECT_EQ(network->InterstitialLoadRequests(), 1);
    EXPECT_FALSE(first->IsReadyNative());
}

TEST_F(SDKManagerTest, PayingVideoPublishesOnceThenFinishesAndItsCloseOnlyLogsTheClose) {
    Start();
    ListenForRewards();
    // Start-up has logged calls already, so the sequences below are read from this index on.
    const std::size_t before = bridge->staticCalls.size();
    ASSERT_TRUE(manager->ShowRewardAd(TRKPoints::ADTrigger::Turntable, true));
    // These three calls are made inside ShowRewardAd itself, before any frame has run. The
    // logClick among them carries the ad operation record.
    EXPECT_EQ(MethodsAfter(before), (std::vector<std::string>{"logAdvReady", "logAdvOpen", "logClick"}));
    EXPECT_EQ(Texts(bridge->Calls("logAdvReady").back()), (std::vector<std::string>{"", "reward", "1"}));
    EXPECT_TRUE(payloads.empty()) << "nothing pays before the video has run";

    // Long enough for the video to play out and close. The single payload then proves that the
    // close adds no second event.
    StepSeconds(2.5f);
    EXPECT_EQ(payloads, (std::vector<int>{3}));
    EXPECT_EQ(finishCallsAtEvent, (std::vector<std::size_t>{0})) << "the event comes before the finish call";
    EXPECT_EQ(MethodsAfter(before), (std::vector<std::string>{"logAdvReady", "logAdvOpen", "logClick",
                                                               "logAdvContentShow", "logAdvRewarded", "logAdvClose"}));

    // The analytics log has the same story, one valid JSON line per call.
    const auto summary = AnalyticsSummary();
    // Start-up and the first calls of the show write lines as well, so only the last four are
    // compared. The subtraction needs a summary of at least four entries.
    const std::vector<std::string> tail(summary.end() - 4, summary.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"logClick:XGAME_ADV_OPERATION_DEBUG", "logAdvContentShow:logAdvContentShow",
                                              "logAdvRewarded:logAdvRewarded", "logAdvClose:logAdvClose"}));
}

TEST_F(SDKManagerTest, VideoClosedBeforeItsEndPublishesNothing) {
    network->SetInteractive(true);  // a person closes it early
    Start();
    ListenForRewards();
    ASSERT_TRUE(manager->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false));
    StepSeconds(1);
    ASSERT_TRUE(network->PressClose());
    // An uninterrupted video pays within 2.5 seconds in the test above, so waiting 3 more after
    // the close would reveal a late reward.
    StepSeconds(3);
    EXPECT_TRUE(payloads.empty());
    EXPECT_TRUE(bridge->Calls("logAdvRewarded").empty());
    // The close is logged even though nothing was earned, so logAdvClose on its own says nothing
    // about a reward.
    EXPECT_EQ(bridge->Calls("logAdvClose").size(), 1u);
}

TEST_F(SDKManagerTest, AClickOnTheVideoIsReported) {
    network->SetInteractive(true);
    Start();
    ASSERT_TRUE(manager->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false));
    StepFrames(1);
    network->PressAd();
    StepFrames(1);
    EXPECT_EQ(Texts(bridge->Calls("logAdvContentClick").at(0)), (std::vector<std::string>{"", "reward"}));
}

TEST_F(SDKManagerTest, NoVideoShowsTheToastOnceAndReturnsFalse) {
    // Set before Start, because the first video is already requested there; a rate of 0 leaves
    // that request unfilled.
    Engine::Settings::Set("ads.videoFillRate", 0.0);
    Start();
    ListenForRewards();
    std::vector<std::string> toasts;
    // The hook is static but holds a reference to a local list, so it must not be called once this
    // test body has ended.
    SDKManager::SetToastHook([&](const std::string& text) { toasts.push_back(text); });
    SDKManager::SetSelectedLevelHook([] { return 3; });

    EXPECT_FALSE(manager->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false));
    // Gives a repeated toast or a late payment the time to show up before the checks.
    StepSeconds(3);
    EXPECT_EQ(toasts, (std::vector<std::string>{"No video at this time"}));
    EXPECT_TRUE(payloads.empty());
    EXPECT_EQ(Texts(bridge->Calls("logAdvReady").back()), (std::vector<std::string>{"", "reward", "0"}));
    EXPECT_TRUE(bridge->Calls("logAdvOpen").empty());
    const auto lines = AnalyticsLines();
    const auto* record = AdOperationRecord(lines);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)["parameters"]["result_code_s"], "0");
    EXPECT_EQ((*record)["parameters"]["position_s"], "3");
}

// The same failed show with neither hook set: the toast text and the missing level module go to
// the log, and the level is recorded as 0. The result depends on no hook being left over from
// another test.
TEST_F(SDKManagerTest, WithoutHooksTheToastAndLevelAreLoggedNotFaked) {
    Engine::Settings::Set("ads.videoFillRate", 0.0);
    Start();
    TestSupport::LogCatcher log;
    EXPECT_FALSE(manager->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false));
    EXPECT_TRUE(log.Contains("\"No video at this time\""));
    EXPECT_TRUE(log.Contains("no level module"));
    const auto lines = AnalyticsLines();
    ASSERT_NE(AdOperationRecord(lines), nullptr);
    EXPECT_EQ((*AdOperationRecord(lines))["parameters"]["position_s"], "0");
}

TEST_F(SDKManagerTest, AdOperationRecordForAReadyVideoOnLevelTwelve) {
    Start();
    SDKManager::SetSelectedLevelHook([] { return 12; });
    // Drops the calls of the start, so that the count of exactly one logClick covers the show
    // alone.
    bridge->Clear();
    ASSERT_TRUE(manager->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false));

    const auto clicks = bridge->Calls("logClick");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(*clicks[0].args[0].AsString(), "XGAME_ADV_OPERATION_DEBUG");
    // The cast gives null when the argument is some other kind of object, and the assertion then
    // stops the test before the entries are read.
    auto* bundle = dynamic_cast<Engine::DesktopBundle*>(clicks[0].args[1].AsObject().get());
    ASSERT_NE(bundle, nullptr);
    // Copying into a vector makes the comparison cover the order of the keys too. The expected
    // order is not alphabetical, so sorting the entries would fail here.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, value] : bundle->Entries()) entries.emplace_back(key, *value.AsString());
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{{"container_s", ""},
                                                                         {"category_s", "START"},
                                                                         {"result_code_s", "1"},
                                                                         {"type_s", "REWARD"},
                                                                         {"position_s", "12"}}));
    const auto lines = AnalyticsLines();
    ASSERT_NE(AdOperationRecord(lines), nullptr);
    EXPECT_EQ((*AdOperationRecord(lines))["type"], "logClick");
}

TEST_F(SDKManagerTest, ReadyInterstitialIsShownAndItsCloseResetsTheCounterThroughTheHook) {
    Start();
    int resets = 0;
    SDKManager::SetInterstitialClosedHook([&] { ++resets; });
    SDKManager::SetSelectedLevelHook([] { return 4; });
    ASSERT_TRUE(manager->IsInterstitialAdReady());
    const std::size_t before = bridge->staticCalls.size();
    manager->ShowInterstitialAd();
    // The two logClick calls differ: the first repeats the request name sent to logByFlurry, the
    // last carries the operation record whose type is checked at the end.
    EXPECT_EQ(MethodsAfter(before), (std::vector<std::string>{"logByFlurry", "logClick", "logAdvReady",
                                                               "logAdvContentShow", "logClick"}));
    EXPECT_EQ(Texts(bridge->staticCalls[before]), (std::vector<std::string>{"Show_interstitial_request"}));
    EXPECT_EQ(Texts(bridge->staticCalls[before + 1]), (std::vector<std::string>{"Show_interstitial_request"}));
    EXPECT_EQ(Texts(bridge->staticCalls[before + 2]), (std::vector<std::string>{"", "interstitial", "1"}));
    // Read after the show, so the one extra request counted below can only come from the close.
    const int loadsBefore = network->InterstitialLoadRequests();

    StepSeconds(1.2f);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(network->InterstitialLoadRequests(), loadsBefore + 1) << "the close asks for the next one";
    // The show made five calls, at `before` to `before + 4`, so those of the close begin at
    // `before + 5`.
    const auto after = MethodsAfter(before + 5);
    EXPECT_EQ(after, (std::vector<std::string>{"logByFlurry", "logClick", "logAdvClose"}));
    EXPECT_EQ(Texts(bridge->Calls("logByFlurry").back()), (std::vector<std::string>{"ShowInterstitial"}));
    EXPECT_EQ(Texts(bridge->Calls("logClick").back()), (std::vector<std::string>{"show_interstitial"}));
    const auto lines = AnalyticsLines();
    EXPECT_EQ((*AdOperationRecord(lines))["parameters"]["type_s"], "INTERSTITIAL");
}

TEST_F(SDKManagerTest, InterstitialNotReadyAsksForALoadAndLeavesTheCounter) {
    Engine::Settings::Set("ads.interstitialFillRate", 0.0);
    Start();
    int resets = 0;
    SDKManager::SetInterstitialClosedHook([&] { ++resets; });
    // Start has already asked for an interstitial, so the test compares a difference. The extra
    // request is made by the show call itself, before any time passes.
    const int loadsBefore = network->InterstitialLoadRequests();
    manager->ShowInterstitialAd();
    EXPECT_EQ(network->InterstitialLoadRequests(), loadsBefore + 1);
    EXPECT_EQ(Texts(bridge->Calls("logAdvReady").back()), (std::vector<std::string>{"", "interstitial", "0"}));
    EXPECT_TRUE(bridge->Calls("logAdvContentShow").empty());
    // A shown interstitial has closed after 1.2 seconds in the test above. Here 2 seconds pass and
    // the hook must still not have run.
    StepSeconds(2);
    EXPECT_EQ(resets, 0);
    const auto lines = AnalyticsLines();
    ASSERT_NE(AdOperationRecord(lines), nullptr);
    EXPECT_EQ((*AdOperationRecord(lines))["parameters"]["result_code_s"], "0");
}

TEST_F(SDKManagerTest, InterstitialSwitchedOffDoesAndLogsNothing) {
    // The accessor returns a reference, so this writes the setting. It has to happen before Start,
    // whose first frame would otherwise request a load.
    GameConfigs::isActiveInterial() = false;
    Start();
    EXPECT_EQ(network->InterstitialLoadRequests(), 0);
    // Clears the bridge record but not the analytics log, which is why one line is still expected
    // there at the end.
    bridge->Clear();
    TestSupport::LogCatcher log;
    manager->LoadInterstitialAd();
    manager->ShowInterstitialAd();
    StepFrames(2);
    EXPECT_TRUE(bridge->staticCalls.empty());
    EXPECT_EQ(network->InterstitialLoadRequests(), 0);
    EXPECT_TRUE(AnalyticsLines().size() == 1u) << "only the main-page show of the start";
}

TEST_F(SDKManagerTest, BannerLoadsOnceThenIsOnlyShownAgain) {
    Start();
    // The first call finds no banner, reports 0 and starts a load. The second one, further down,
    // finds it loaded, reports 1 and shows it at once without a new request.
    manager->LoadBannerAd();
    EXPECT_EQ(Texts(bridge->Calls("logAdvReady").back()), (std::vector<std::string>{"", "banner", "0"}));
    StepSeconds(0.6f);
    EXPECT_TRUE(manager->IsBannerAdRready());
    EXPECT_TRUE(network->BannerVisible());

    manager->OnHideBannerAd();
    EXPECT_FALSE(network->BannerVisible());
    manager->LoadBannerAd();
    EXPECT_EQ(Texts(bridge->Calls("logAdvReady").back()), (std::vector<std::string>{"", "banner", "1"}));
    EXPECT_TRUE(network->BannerVisible());
    StepSeconds(1);
    EXPECT_EQ(network->BannerLoadRequests(), 1);

    // The banner is visible at this point, so its disappearance is the work of the show call.
    manager->isCanShowBanner = false;
    manager->ShowBannerAD();
    EXPECT_FALSE(network->BannerVisible()) << "a show request hides it instead";
}

TEST_F(SDKManagerTest, BannerLoadFailureIsLoggedAndNotRetried) {
    Engine::Settings::Set("ads.bannerFillRate", 0.0);
    Start();
    TestSupport::LogCatcher log;
    manager->LoadBannerAd();
    // Leaves time for a second attempt, so a request count of one means that there was no retry.
    StepSeconds(3);
    EXPECT_TRUE(log.Contains("OnLoadBannerFailCallBack===============code: 509, description: No fill"));
    EXPECT_EQ(network->BannerLoadRequests(), 1);
    EXPECT_FALSE(manager->IsBannerAdRready());
}

TEST_F(SDKManagerTest, BannerSwitchedOffIsNeverAskedFor) {
    GameConfigs::isActiveBanner() = false;
    Start();
    bridge->Clear();
    manager->LoadBannerAd();
    manager->ShowBannerAD();
    EXPECT_TRUE(bridge->staticCalls.empty());
    EXPECT_EQ(network->BannerLoadRequests(), 0);
}

TEST_F(SDKManagerTest, QuestsAndChannels) {
    Start();
    bridge->Clear();
    SDKManager::LogQuest(7, QuestType::MAIN, QuestStatus::START, "Enterlevel");
    SDKManager::LogQuest(7, QuestType::NEW, QuestStatus::FINISH, "level", TRKPoints::QuestID::Gold);
    SDKManager::LogByBranch("x");
    SDKManager::LogByBranch("x", {{"a", "b"}});
    SDKManager::LogClickTRK("Buy_pen");
    SDKManager::LogByFlurry("Buy_Pen");
    manager->LogGdprPageShow();
    manager->LogGdprAgree();
    manager->ShowSDKLog("k", "v");
    // Nine calls go in and six come out: both forms of LogByBranch and ShowSDKLog reach no Java
    // method. The quest status chooses the method, START giving logQuestBegin and FINISH giving
    // logQuestCompleted.
    EXPECT_EQ(bridge->Methods(), (std::vector<std::string>{"logQuestBegin", "logQuestCompleted", "logClick", "logByFlurry",
                                                           "logGdprPageShow", "logGdprAgree"}));
    EXPECT_EQ(Texts(bridge->staticCalls[0]), (std::vector<std::string>{"7", "main", "", "Enterlevel", "0", "0"}));
    EXPECT_EQ(Texts(bridge->staticCalls[1]), (std::vector<std::string>{"7", "new", "Gold", "level", "0", "0"}));
}

}  // namespace

// Analytics event tables, the Flurry helper, the error-log listener, the Java-side
// message receiver and the start-up events.
#include <gtest/gtest.h>

#include <regex>

#include "engine/GameObject.h"
#include "game/ads/AdsStartup.h"
#include "game/ads/AdsTestSupport.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/LogEvent.h"
#include "game/ads/NSDKMessage.h"
#include "game/ads/TRKPoint.h"
#include "game/ads/TRKPoints.h"
#include "game/core/GameApp.h"
#include "support/ErrorLines.h"

using namespace Game;
using AdsTest::Texts;

namespace {

// Checks analytics from the event-name tables up to the lines stored in analytics.jsonl. The table
// and format tests run without a scene; the others send events through real components and the
// recording Java bridge, then read back the bridge's journal, the log or the file. Components get
// a stepped frame before their work is judged. The last test ties it together: the start-up
// objects must produce their first three events in a fixed order.
TEST(AnalyticsTables, NamesAreTheEventTexts) {
    // Compared with literal texts because a field's name does not always match its event:
    // quest_restart sends "all_restart". Buy_pen and Buy_Pen differ only in case and are two
    // separate events, so neither may be "corrected" to the other.
    const std::pair<std::string, std::string> names[] = {
        {TRKPoint::GameStart, "Gamestart"},
        {TRKPoint::quest_restart, "all_restart"},
        {TRKPoint::AD_score_scceed, "AD_score_scceed"},
        {TRKPoint::Buy_pen, "Buy_pen"},
        {BuryingPointList::Buy_Pen, "Buy_Pen"},
        {BuryingPointList::Video_TurnTableCount, "Video_TurntableClickCount"},
        {BuryingPointList::Video_TurnTableSucceedCount, "Video_TurntableSucceedCount"},
        {BuryingPointList::Level_All_RestartCout, "Level_All_RestartCout"},
        {BuryingPointList::Show_interstitial_request, TRKPoint::Show_interstitial_request},
    };
    for (const auto& [field, text] : names) EXPECT_EQ(field, text);
    EXPECT_EQ(TRKPoints::Name(TRKPoints::QuestID::Gold), "Gold");
    EXPECT_EQ(TRKPoints::Name(TRKPoints::ADTrigger::IsInterstitialTime), "IsInterstitialTime");
    // Pins the number as well as the name; an enumerator inserted before Turntable would shift it.
    EXPECT_EQ(static_cast<int>(TRKPoints::ADTrigger::Turntable), 6);
    EXPECT_EQ(QuestStatusName(QuestStatus::START), "START");
}

TEST(AnalyticsTables, PerLevelNamesOnlyForLevelOneAndEveryFifthUpToTwenty) {
    struct Case {
        int level;
        bool tracked;
    };
    // Both limits are covered: 7 fails as no multiple of five, 25 fails although it is one,
    // because tracking ends at 20. Level 1 is the single exception to the step of five.
    const Case cases[] = {{1, true}, {2, false}, {5, true}, {7, false}, {10, true}, {15, true},
                          {20, true}, {21, false}, {25, false}, {30, false}};
    for (const auto& c : cases) EXPECT_EQ(BuryingPointList::IsTrackedLevel(c.level), c.tracked) << c.level;
    // The level number takes the place of the X in the field's name.
    EXPECT_EQ(BuryingPointList::FormatLevel(BuryingPointList::Level_X_EnterNum, 10), "Level_10_EnterNum");
    EXPECT_EQ(BuryingPointList::FormatLevel(BuryingPointList::Level_X_EnterCount, 5), "Level_5_EnterCount");
    EXPECT_EQ(BuryingPointList::FormatLevel(BuryingPointList::Level_X_SucceedNum, 1), "Level_1_SucceedNum");
}

TEST(LogEventFormat, RecordText) {
    // The empty stack trace keeps its label and both surrounding spaces, so the double space
    // before the line break is part of the format.
    EXPECT_EQ(LogEvent::Format("boom", "", "Error"), "condition = boom \n stackTrace =  \n type = Error");
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class LoggersTest : public AdsTest::AdsFixture {};

TEST_F(LoggersTest, FlurryEventsGoToTheSdkOnce) {
    FlurryTools* tools = Engine::GameObject::Create("FlurryTools")->AddComponent<FlurryTools>();
    EXPECT_EQ(FlurryTools::m_instance(), tools);
    StepFrames(1);
    ASSERT_TRUE(FlurryTools::mActivity());
    EXPECT_EQ(FlurryTools::mActivity()->ClassName(), "android.app.Activity");

    FlurryTools::FlurryLogEvent(BuryingPointList::Game_Start);
    // With a single value the event name doubles as the parameter key, giving
    // {"Level_10_EnterNum": "10"}. The boolean leaves the stored parameters alike: the next call
    // passes false and is recorded in the same form.
    FlurryTools::FlurryLogEvent("Level_10_EnterNum", "10", true);
    FlurryTools::FlurryLogEvent("Level_EnterCount", "3", false);
    EXPECT_EQ(bridge->Methods(), (std::vector<std::string>{"logByFlurry", "logByFlurry", "logByFlurry"}));
    const auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "Game_Start");
    EXPECT_TRUE(lines[0]["parameters"].empty());
    EXPECT_EQ(lines[1]["parameters"], (nlohmann::json{{"Level_10_EnterNum", "10"}}));
    EXPECT_EQ(lines[2]["parameters"], (nlohmann::json{{"Level_EnterCount", "3"}}));
}

TEST_F(LoggersTest, ErrorRecordsAreSentWarningsAreNot) {
    LogEvent* logger = LogEvent::Instance();
    StepFrames(1);
    Engine::Log::Info("fine");
    Engine::Log::Warning("careful");
    EXPECT_EQ(logger->RecordsSent(), 0);
    // One expectation of two lines covers both "broken" and "broken again", since the second
    // contains the first's text.
    TestSupport::ExpectErrorLines("broken", 2);
    TestSupport::ExpectErrorLines("after", 1);
    Engine::Log::Error("broken");
    Engine::Log::Error("broken again");
    EXPECT_EQ(logger->RecordsSent(), 2);
    // An empty text is not a record, so the counter stays at 2.
    logger->SendLog("");
    EXPECT_EQ(logger->RecordsSent(), 2);
    EXPECT_EQ(LogEvent::Instance(), logger);
    EXPECT_TRUE(logger->gameObject()->SurvivesSceneChange());
    EXPECT_TRUE(AnalyticsLines().empty()) << "nothing is uploaded or stored";

    // Gone with its object: the engine's log no longer reaches it.
    Engine::DestroyImmediate(logger->gameObject());
    // Logging after the destruction shows that the logger took its listener off; a listener left
    // behind would be called on a dead object.
    EXPECT_NO_THROW(Engine::Log::Error("after"));
}

TEST_F(LoggersTest, JavaMessagesReachTheReceiverByMethodName) {
    Engine::GameObject* object = Engine::GameObject::Create(NSDKMessage::ObjectName);
    NSDKMessage* receiver = object->AddComponent<NSDKMessage>();
    // The pump hands queued Java messages to the object it sits on, so it goes on the receiver
    // that is meant to survive.
    object->AddComponent<Engine::JavaMessagePump>();
    // Same object name, but no pump: this duplicate has to go, or messages sent by name would have
    // two candidates.
    Engine::GameObject::Create(NSDKMessage::ObjectName)->AddComponent<NSDKMessage>();
    StepFrames(2);
    EXPECT_EQ(NSDKMessage::instance(), receiver);
    EXPECT_EQ(scene.FindObjectsOfType<NSDKMessage>().size(), 1u) << "the second one destroyed itself";

    TestSupport::LogCatcher log;
    Engine::JavaBridge::SendMessage(NSDKMessage::ObjectName, "ProvideContent", "gold_pack");
    Engine::JavaBridge::SendMessage(NSDKMessage::ObjectName, "FailedContent", "no_pack");
    Engine::JavaBridge::SendMessage(NSDKMessage::ObjectName, "OnSuccess", "");
    Engine::JavaBridge::SendMessage(NSDKMessage::ObjectName, "Unknown", "x");
    Engine::JavaBridge::SendMessage("Nobody", "ProvideContent", "x");
    // Sending only queues. Delivery happens in the next stepped frame, so the receiver never runs
    // inside the sender's call.
    EXPECT_EQ(log.Lines().size(), 0u) << "messages wait for the frame";
    StepFrames(1);
    // Messages with an unknown method or object leave the queue too; they are logged once and not
    // retried.
    EXPECT_EQ(Engine::JavaBridge::PendingMessages(), 0u);
    EXPECT_EQ(log.Count("success = gold_pack"), 1);
    EXPECT_EQ(log.Count("fail = no_pack"), 1);
    EXPECT_TRUE(log.Contains("Java message Unknown for 'NSDKMessage' has no receiver"));
    EXPECT_TRUE(log.Contains("Java message ProvideContent for 'Nobody' has no receiver"));
}

class StartupTest : public AdsTest::AdsFixture {};

TEST_F(StartupTest, StartEventsAreTheFirstAnalyticsLinesInOrder) {
    InstallAdsStartup();
    CreateAdsObjects(scene);
    Engine::GameObject::Create("GameApp")->AddComponent<GameApp>();
    // Long enough for the start-up events and for the first video, which needs 0.5 s to load and
    // is expected to be ready below.
    StepSeconds(3);

    const auto lines = AnalyticsLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(AnalyticsSummary()[0], "logByFlurry:Game_Start");
    EXPECT_EQ(AnalyticsSummary()[1], "logClick:Gamestart");
    EXPECT_EQ(AnalyticsSummary()[2], "logMainPageShow:logMainPageShow");
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const auto& line : lines) {
        ASSERT_TRUE(line.is_object());
        EXPECT_TRUE(line["parameters"].is_object());
        EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), iso)) << line.dump();
    }
    // The times are compared as text. That matches time order because the pattern above fixes the
    // width of each field and ends in Z; equal times are allowed.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i - 1]["time"], lines[i]["time"]);

    // The stack is in place: the adapter started the network, the facade is live.
    EXPECT_TRUE(network->IsInitialized());
    ASSERT_NE(SDKManager::Instance(), nullptr);
    EXPECT_TRUE(SDKManager::Instance()->IsRewardAdReady());
    EXPECT_NE(scene.Find(NSDKMessage::ObjectName), nullptr);
}

}  // namespace

// The crown-upgrade offer and the hooks that open the result views. The two-crown win is
// recorded before the offer opens (as the flow controller does); a skip keeps it and
// shows 2, a paying video raises it to 3 and shows 3, with the crown total and the
// stored keys as one win with that many crowns would leave them, whatever the level
// held before; other video codes are ignored; the flow controller's hooks open the
// score view straight away for 1 and 3 crowns and the offer for 2; the debug key D
// opens the wheel.
#include <gtest/gtest.h>

#include <string>

#include "engine/PlayerPrefs.h"
#include "game/data/LevelDataItem.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/StarUpView.h"
#include "support/ErrorLines.h"

using namespace Game;
using RewardViewsTest::RewardViewsFixture;

namespace {

class StarUpViewTest : public RewardViewsFixture {
protected:
    static constexpr int Level = 4;

    // With the flow controller, which keeps the crown total.
    StarUpView* OpenOffer() {
        Build(true);
        Levels()->SetNowSelectLevel(Level);
        return WinWithTwoCrowns();
    }
    // What the controller does on a two-crown win: the win is recorded, then the offer
    // opens.
    StarUpView* WinWithTwoCrowns() {
        Levels()->OnLevelPassed(Level, 2);
        StarUpView* view = Open<StarUpView>("StarUpView");
        EXPECT_NE(view, nullptr);
        return view;
    }
    int SavedCrowns() const { return Engine::PlayerPrefs::GetInt("LevelCrownCount_" + std::to_string(Level) + "_", -1); }
    int SavedTotal() const { return Engine::PlayerPrefs::GetInt("UnlockLevelStarNum", -1); }
    int IconsShown(const ScoreView* score) const {
        int shown = 0;
        for (const CrownItem& crown : score->crownArray) shown += Active(crown.objCronwIcon) ? 1 : 0;
        return shown;
    }
    // The parameters of the last analytics line of that event.
    nlohmann::json ParametersOf(const std::string& event) const {
        nlohmann::json found;
        for (const auto& line : AnalyticsLines()) {
            if (line.value("event", "") == event) found = line["parameters"];
        }
        return found;
    }
};

TEST_F(StarUpViewTest, SkippingRecordsTwoCrownsAndShowsThemInTheScoreView) {
    StarUpView* view = OpenOffer();
    EXPECT_EQ(view->starNum, 2);
    EXPECT_EQ(SavedCrowns(), 2) << "recorded before the offer";
    view->btnSkip->Click();
    EXPECT_FALSE(view->IsOpened);
    EXPECT_FALSE(view->ViewComponent()->ActiveSelf());
    EXPECT_EQ(SavedCrowns(), 2);
    EXPECT_EQ(Levels()->GetDataByID(Level)->CrownCount(), 2);
    EXPECT_EQ(SavedTotal(), 2);
    EXPECT_EQ(CountEvent("logByFlurry", "Level_SucceedCount"), 1) << "the skip records nothing more";
    EXPECT_EQ(CountEvent("logByFlurry", "Level_Succeed_Star_Two"), 1);
    EXPECT_EQ(CountEvent("logByFlurry", "Level_Succeed_Star_Three"), 0);
    ScoreView* score = Live<ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->IsOpened);
    StepSeconds(1.0f);
    EXPECT_EQ(IconsShown(score), 2);
    // The offer no longer listens: a later video changes nothing it recorded.
    PublishReward();
    EXPECT_EQ(SavedCrowns(), 2);
}

TEST_F(StarUpViewTest, APayingVideoRecordsThreeCrownsAndShowsThem) {
    StarUpView* view = OpenOffer();
    view->btnCollect->Click();
    EXPECT_EQ(ParametersOf("Video_GetStarClickCount"), (nlohmann::json{{"Video_GetStarClickCount", std::to_string(Level)}}));
    EXPECT_EQ(CountEvent("logClick", "AD_stars_click"), 1);
    EXPECT_TRUE(view->IsOpened) << "open while the video plays";
    EXPECT_EQ(SavedCrowns(), 2) << "a kill during the video keeps the two-crown win";
    StepSeconds(2.5f);
    EXPECT_EQ(view->starNum, 3);
    EXPECT_FALSE(view->IsOpened);
    EXPECT_EQ(SavedCrowns(), 3);
    EXPECT_EQ(SavedTotal(), 3);
    EXPECT_EQ(GameControl::Instance()->StarNum(), 3);
    EXPECT_EQ(CountEvent("logByFlurry", "Level_SucceedCount"), 1) << "one win";
    EXPECT_EQ(CountEvent("logByFlurry", "Level_Succeed_Star_Two"), 1) << "as recorded at the win";
    EXPECT_EQ(CountEvent("logByFlurry", "Level_Succeed_Star_Three"), 1) << "as raised by the video";
    EXPECT_EQ(ParametersOf("Video_GetStarSucceedCount"), (nlohmann::json{{"Video_GetStarSucceedCount", std::to_string(Level)}}));
    EXPECT_EQ(CountEvent("logClick", "AD_stars_succeed"), 1);
    ScoreView* score = Live<ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    StepSeconds(1.0f);
    EXPECT_EQ(IconsShown(score), 3);
}

TEST_F(StarUpViewTest, OtherVideoCodesAndEmptyArgumentsAreIgnored) {
    StarUpView* view = OpenOffer();
    for (const EventData& data : {EventData(VideoCallBack::Close), EventData(VideoCallBack::End), EventData()}) {
        EventDispatcher::Instance().InvokeTrigger(EventNameList::OnViewVideo, data);
    }
    EXPECT_TRUE(view->IsOpened);
    EXPECT_EQ(view->starNum, 2);
    EXPECT_EQ(SavedCrowns(), 2);
    EXPECT_EQ(SavedTotal(), 2);
    EXPECT_EQ(Live<ScoreView>("ScoreView"), nullptr);
}

TEST_F(StarUpViewTest, EachOpeningStartsAgainFromTwoCrowns) {
    StarUpView* view = OpenOffer();
    PublishReward();
    ASSERT_FALSE(view->IsOpened);
    EXPECT_EQ(SavedCrowns(), 3);
    WinWithTwoCrowns();  // the level again, two crowns
    EXPECT_EQ(view->starNum, 2);
    view->btnSkip->Click();
    EXPECT_EQ(SavedCrowns(), 2) << "the level keeps the crowns of its latest win";
    EXPECT_EQ(SavedTotal(), 3) << "the total never drops";
}

// The total after a two-crown win and its offer is what one win with the final crowns
// gives: it grows by those crowns beyond what the level held before, never twice.
struct UpgradeCase {
    int before;  // the level's crowns from an earlier win (0: never won)
    bool video;
    int crowns;  // kept by the level
    int total;   // the running crown total
};

class StarUpTotalTest : public StarUpViewTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(StarUpTotalTest, TheCrownTotalCountsTheUpgradedWinOnce) {
    const UpgradeCase& c = GetParam();
    Build(true);
    Levels()->SetNowSelectLevel(Level);
    if (c.before > 0) Levels()->OnLevelPassed(Level, c.before);
    ASSERT_EQ(SavedTotal(), c.before);
    StarUpView* view = WinWithTwoCrowns();
    ASSERT_NE(view, nullptr);
    if (c.video) {
        PublishReward();
    } else {
        view->btnSkip->Click();
    }
    ASSERT_FALSE(view->IsOpened);
    EXPECT_EQ(SavedCrowns(), c.crowns);
    EXPECT_EQ(Levels()->GetDataByID(Level)->CrownCount(), c.crowns);
    EXPECT_EQ(GameControl::Instance()->StarNum(), c.total);
    EXPECT_EQ(SavedTotal(), c.total);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("MaxUnLockLevel_", -1), Level);
    EXPECT_EQ(CountEvent("logByFlurry", "Level_SucceedCount"), c.before > 0 ? 2 : 1) << "one line per win";
    EXPECT_EQ(CountEvent("logByFlurry", "Level_SucceedNum"), 1) << "the first win only";
}

INSTANTIATE_TEST_SUITE_P(Upgrades, StarUpTotalTest,
                         ::testing::Values(UpgradeCase{0, false, 2, 2}, UpgradeCase{0, true, 3, 3},
                                           UpgradeCase{1, false, 2, 2}, UpgradeCase{1, true, 3, 3},
                                           UpgradeCase{2, false, 2, 2}, UpgradeCase{2, true, 3, 3},
                                           UpgradeCase{3, false, 2, 3}, UpgradeCase{3, true, 3, 3}),
                         [](const auto& info) {
                             return "Before" + std::to_string(info.param.before) + (info.param.video ? "Video" : "Skip");
                         });

// --- the flow controller's hooks ---

struct HookCase {
    int crowns;
    const char* opens;
};

class ResultHookTest : public RewardViewsFixture, public ::testing::WithParamInterface<HookCase> {};

TEST_P(ResultHookTest, OneAndThreeCrownsGoStraightToTheScoreViewTwoToTheOffer) {
    Build();
    const GameControl::ResultViews& hooks = GameControl::ResultViewHooks();
    ASSERT_TRUE(hooks.openScoreView);
    ASSERT_TRUE(hooks.openStarUpView);
    // The controller's own rule: the offer for two crowns, the score view otherwise.
    if (GetParam().crowns == 2) {
        hooks.openStarUpView();
    } else {
        hooks.openScoreView(GetParam().crowns);
    }
    const std::string opens = GetParam().opens;
    EXPECT_NE(Live<UIMediator>(opens), nullptr);
    EXPECT_EQ(Live<UIMediator>(opens == "ScoreView" ? "StarUpView" : "ScoreView"), nullptr);
    if (opens == "ScoreView") {
        ScoreView* score = Live<ScoreView>("ScoreView");
        StepSeconds(1.2f);
        int shown = 0;
        for (const CrownItem& crown : score->crownArray) shown += Active(crown.objCronwIcon) ? 1 : 0;
        EXPECT_EQ(shown, GetParam().crowns);
    }
}

INSTANTIATE_TEST_SUITE_P(Crowns, ResultHookTest,
                         ::testing::Values(HookCase{1, "ScoreView"}, HookCase{2, "StarUpView"}, HookCase{3, "ScoreView"}),
                         [](const auto& info) { return std::to_string(info.param.crowns); });

// The win is recorded before the offer is asked for; an offer that cannot open leaves the
// score view with the two crowns, and the win is not recorded a second time.
TEST_F(StarUpViewTest, WithoutTheOfferTheScoreViewShowsTheRecordedTwoCrowns) {
    Build(true);
    Levels()->SetNowSelectLevel(Level);
    Levels()->OnLevelPassed(Level, 2);  // the controller, at the win
    UIManager::Instance()->AddType("StarUpView", "NoSuchViewClass");
    TestSupport::ExpectErrorLine("view class NoSuchViewClass is not part of this build");
    TestSupport::LogCatcher log;
    GameControl::ResultViewHooks().openStarUpView();
    EXPECT_TRUE(log.Contains("StarUpView could not be opened"));
    ScoreView* score = Live<ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    StepSeconds(1.0f);
    EXPECT_EQ(IconsShown(score), 2);
    EXPECT_EQ(SavedCrowns(), 2);
    EXPECT_EQ(SavedTotal(), 2);
    EXPECT_EQ(CountEvent("logByFlurry", "Level_SucceedCount"), 1);
}

#ifndef NDEBUG
TEST_F(StarUpViewTest, TheDebugKeyDOpensTheWheel) {
    Build();
    const auto wheel = GameApp::Steps().openDebugWheel;
    ASSERT_TRUE(wheel);
    GameApp::Steps() = {};
    GameApp::Steps().openDebugWheel = wheel;
    scene.CreateGameObject("GameApp")->AddComponent<GameApp>();
    StepFrames(1);
    EXPECT_EQ(Live<TurntableView>("TurntableView"), nullptr);
    Engine::Input::BeginFrame();
    Engine::Input::SimulateKey(Engine::KeyCode::D, true);
    StepFrames(1);
    Engine::Input::SimulateKey(Engine::KeyCode::D, false);
    TurntableView* view = Live<TurntableView>("TurntableView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsOpened);
    Engine::Input::Reset();
}
#endif

}  // namespace

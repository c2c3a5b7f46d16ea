// The crown-upgrade offer and the hooks that open the result views: a skip records the
// level with 2 crowns and shows 2, a paying video records and shows 3, other video codes
// are ignored; the flow controller's hooks open the score view straight away for 1 and
// 3 crowns and the offer for 2; the debug key D opens the wheel.
#include <gtest/gtest.h>

#include <string>

#include "engine/PlayerPrefs.h"
#include "game/data/LevelDataItem.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/StarUpView.h"

using namespace Game;
using RewardViewsTest::RewardViewsFixture;

namespace {

class StarUpViewTest : public RewardViewsFixture {
protected:
    static constexpr int Level = 4;

    StarUpView* OpenOffer() {
        Build();
        Levels()->SetNowSelectLevel(Level);
        StarUpView* view = Open<StarUpView>("StarUpView");
        EXPECT_NE(view, nullptr);
        return view;
    }
    int SavedCrowns() const { return Engine::PlayerPrefs::GetInt("LevelCrownCount_" + std::to_string(Level) + "_", -1); }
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
    view->btnSkip->Click();
    EXPECT_FALSE(view->IsOpened);
    EXPECT_FALSE(view->ViewComponent()->ActiveSelf());
    EXPECT_EQ(SavedCrowns(), 2);
    EXPECT_EQ(Levels()->GetDataByID(Level)->CrownCount(), 2);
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
    StepSeconds(2.5f);
    EXPECT_EQ(view->starNum, 3);
    EXPECT_FALSE(view->IsOpened);
    EXPECT_EQ(SavedCrowns(), 3);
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
    EXPECT_EQ(SavedCrowns(), -1);
    EXPECT_EQ(Live<ScoreView>("ScoreView"), nullptr);
}

TEST_F(StarUpViewTest, EachOpeningStartsAgainFromTwoCrowns) {
    StarUpView* view = OpenOffer();
    PublishReward();
    ASSERT_FALSE(view->IsOpened);
    Open<StarUpView>("StarUpView");
    EXPECT_EQ(view->starNum, 2);
    view->btnSkip->Click();
    EXPECT_EQ(SavedCrowns(), 2) << "the level keeps the crowns of its latest win";
}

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

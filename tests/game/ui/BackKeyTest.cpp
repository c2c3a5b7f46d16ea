// The Back key (Escape, the phone's back key) on the game's own views and templates: it
// closes the top view the way that view's own button does, goes from a level to the
// start menu like the Home button, leaves the game from the start menu, and never skips
// a rewarded video's outcome or pays a reward.
#include "game/ui/BackKey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/platform/IronSource.h"
#include "game/ads/AdsTestSupport.h"
#include "game/core/FlowFixture.h"
#include "support/NewRun.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/LevelView.h"
#include "game/ui/ScoreView.h"
#include "game/ui/StarUpView.h"
#include "game/ui/StartView.h"
#include "game/ui/TipsView.h"

namespace {

using namespace Game;
using FlowTests::FlowFixture;

class BackKeyTest : public FlowFixture {
protected:
    void BuildWithBack() {
        Build();
        back = scene.CreateGameObject("BackKey")->AddComponent<BackKey>();
        Frame();
    }
    // One press and release of Escape, a frame each.
    void PressBack() {
        Engine::Input::BeginFrame();
        Engine::Input::SimulateKey(Engine::KeyCode::Escape, true);
        scene.Step(Dt);
        Engine::Input::BeginFrame();
        Engine::Input::SimulateKey(Engine::KeyCode::Escape, false);
        scene.Step(Dt);
    }
    bool IsOpen(const std::string& name) const {
        const UIMediator* view = MediatorMgr::Instance().GetMediator(name);
        return view && view->IsOpened;
    }
    UIMediator* OpenView(const std::string& name) {
        UIMediator* view = ui->OpenUI(name, GameConfigs::ResourcesPath_UI);
        EXPECT_NE(view, nullptr) << name;
        Frame();
        return view;
    }
    std::vector<std::string> FlurryNames() const {
        std::vector<std::string> names;
        for (const auto& call : bridge->Calls("logByFlurry")) names.push_back(AdsTest::Texts(call).front());
        return names;
    }
    void SetUp() override { Engine::JavaBridge::Set(bridge); }

    BackKey* back = nullptr;
    std::shared_ptr<AdsTest::RecordingJavaBridge> bridge = std::make_shared<AdsTest::RecordingJavaBridge>();
};

// From a level, Back is the Home button: the same fade, the same analytics, the bought
// hint forgotten, no gold; compared with a press of Home itself.
TEST_F(BackKeyTest, BackInALevelGoesToTheStartMenuLikeTheHomeButton) {
    struct Way {
        const char* name;
        bool back;
    };
    std::vector<std::vector<std::string>> analytics;
    for (const Way way : {Way{"home button", false}, Way{"back key", true}}) {
        SCOPED_TRACE(way.name);
        const TestSupport::NewRun run(scene);
        Engine::PlayerPrefs::DeleteAll();
        bridge->Clear();
        BuildWithBack();
        OpenLevel(3);
        Publish(EventNameList::OnViewVideo, VideoCallBack::Reward);  // the hint, bought
        ASSERT_TRUE(control->isShowPromptLine);
        const int gold = GameManager::Instance().Gold();
        bridge->Clear();

        if (way.back) {
            EXPECT_EQ(BackKey::TopView(), View());
            PressBack();
        } else {
            View()->btnHome->Click();
        }
        EXPECT_FALSE(control->isShowPromptLine);
        EXPECT_TRUE(View()->IsOpened) << "the change waits for full black";
        Seconds(0.55f);
        EXPECT_FALSE(View()->IsOpened);
        EXPECT_TRUE(IsOpen("StartView"));
        EXPECT_EQ(control->GameSte(), GameState::Unload);
        EXPECT_EQ(control->CurMap(), nullptr);
        EXPECT_EQ(GameManager::Instance().Gold(), gold) << "no reward on the way home";
        EXPECT_FALSE(scene.QuitRequested());
        analytics.push_back(FlurryNames());
    }
    EXPECT_EQ(analytics[1], analytics[0]) << "Back reports what the Home button reports";
}

TEST_F(BackKeyTest, BackClosesTheTopViewAndLeavesTheGameFromTheStartMenu) {
    BuildWithBack();
    OpenView("StartView");
    OpenView("LevelView");
    ASSERT_EQ(BackKey::TopView(), MediatorMgr::Instance().GetMediator("LevelView"));

    PressBack();  // the level list: like its home button
    EXPECT_FALSE(scene.QuitRequested());
    Seconds(0.6f);
    EXPECT_FALSE(IsOpen("LevelView"));
    EXPECT_TRUE(IsOpen("StartView"));
    Seconds(0.4f);  // the fade is over

    PressBack();  // the start menu: the game ends
    EXPECT_TRUE(scene.QuitRequested());
}

TEST_F(BackKeyTest, BackWaitsForTheFadeAndPassesOverTips) {
    BuildWithBack();
    OpenView("StartView");
    OpenView("LevelView");
    PressBack();
    Frames(3);
    EXPECT_FALSE(back->Press()) << "a screen change is under way";
    Seconds(1.0f);
    TipsView::ShowTips("Pass level 4 to open level 5");  // a tip on top is looked through
    EXPECT_EQ(BackKey::TopView(), MediatorMgr::Instance().GetMediator("StartView"));
    EXPECT_TRUE(back->Press());
    EXPECT_TRUE(scene.QuitRequested());
}

TEST_F(BackKeyTest, BackNeverSkipsAVideoOrPaysAReward) {
    BuildWithBack();
    // A full-screen ad owns the key until it closes.
    OpenView("StartView");
    Engine::IronSourceEvents::onRewardedVideoAdOpenedEvent.Invoke();
    PressBack();
    EXPECT_FALSE(scene.QuitRequested());
    Engine::IronSourceEvents::onRewardedVideoAdClosedEvent.Invoke();

    // The score view with its offer's video asked and not yet paid: Back waits.
    OpenLevel(4);
    Publish(EventNameList::Event_RefreshGameState, GameState::Flowing);
    Publish(EventNameList::Event_RefreshGameState, GameState::WinLVL);
    EXPECT_FALSE(back->Press()) << "the level is over: the play view's buttons are off";
    auto* score = dynamic_cast<ScoreView*>(OpenView("ScoreView"));
    ASSERT_NE(score, nullptr);
    score->isClickVideo = true;
    const int gold = GameManager::Instance().Gold();
    EXPECT_FALSE(back->Press());
    EXPECT_TRUE(score->IsOpened);
    score->isClickVideo = false;
    score->ToCloseMenu();

    // The crown-upgrade offer: Back is its skip, the win keeps its two crowns.
    Levels()->OnLevelPassed(4, 2);
    auto* starUp = dynamic_cast<StarUpView*>(OpenView("StarUpView"));
    ASSERT_NE(starUp, nullptr);
    ASSERT_EQ(BackKey::TopView(), starUp);
    PressBack();
    EXPECT_FALSE(starUp->IsOpened);
    EXPECT_TRUE(score->IsOpened) << "skipping the offer shows the score";
    EXPECT_EQ(Levels()->GetDataByID(4)->CrownCount(), 2) << "no third crown without the video";
    EXPECT_EQ(GameManager::Instance().Gold(), gold);
}

}  // namespace

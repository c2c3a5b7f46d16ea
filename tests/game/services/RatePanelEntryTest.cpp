// Where the game opens the rate panel: the start menu's "Rate us" button, and the score
// view once for good after the third level; and the Back key while the panel shows.
#include <gtest/gtest.h>

#include "RatePanelFixture.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/BackKey.h"
#include "game/ui/ScoreView.h"
#include "game/ui/StartView.h"

namespace {

using namespace RatePanelTest;
using Game::PlayerPrefsTools;
using RateSystem::RatePanelController;
using RateSystem::RatePanelType;

class RatePanelEntry : public RatePanelTest::Fixture {
protected:
    RatePanelEntry() {
        RegisterData();
        MakeCanvas();
    }
};

TEST_F(RatePanelEntry, TheStartMenusRateUsButtonOpensThePanelOverTheMenu) {
    auto* start = Open<Game::StartView>("StartView");
    ASSERT_NE(start, nullptr);
    StepFrames(2);
    Engine::GameObject* rate = start->FindElement("btnRate");
    ASSERT_NE(rate, nullptr);
    Tap(Centre(rate));  // through the touch path, as a player taps it
    EXPECT_EQ(clicks, 1) << "the shared click sound";
    ASSERT_TRUE(RatePanelController::IsShowing());
    ASSERT_NE(RatePanelController::Current(), nullptr);
    StepSeconds(0.8f);
    EXPECT_FLOAT_EQ(RatePanelController::Current()->PanelY(), RatePanelController::Current()->height);
    EXPECT_TRUE(IsOpen("StartView")) << "the menu stays beneath";
    // The panel's shade takes the touches meant for the menu beneath it.
    Tap(Centre(rate));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(RateCanvases(), 1);
}

TEST_F(RatePanelEntry, TheScoreViewOffersThePanelOnceForGoodAfterTheThirdLevel) {
    auto openScore = [this] {
        auto* score = Open<Game::ScoreView>("ScoreView");
        EXPECT_NE(score, nullptr);
        return score;
    };
    // Two levels passed: no offer.
    Game::LevelDataModule::SetMaxUnLockLevel(2);
    Game::ScoreView* score = openScore();
    StepSeconds(3);
    EXPECT_FALSE(RatePanelController::IsShowing());
    score->ToCloseMenu();

    // Three passed, but the player moves on at once: not this time, and not stored.
    Game::LevelDataModule::SetMaxUnLockLevel(3);
    score = openScore();
    StepSeconds(Game::ScoreView::RateOfferDelay - 0.5f);
    EXPECT_FALSE(RatePanelController::IsShowing()) << "after the crowns";
    score->ToCloseMenu();
    StepSeconds(2);
    EXPECT_FALSE(RatePanelController::IsShowing());
    EXPECT_FALSE(PlayerPrefsTools::HasKey(PlayerPrefsTools::RatePanelOffered));

    // Staying on the score view: the panel comes, and that is kept.
    score = openScore();
    StepSeconds(Game::ScoreView::RateOfferDelay + 0.2f);
    ASSERT_TRUE(RatePanelController::IsShowing());
    EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::RatePanelOffered, 0), 1);
    RatePanelController::Current()->CloseButton->Click();
    StepSeconds(1);
    ASSERT_FALSE(RatePanelController::IsShowing());

    // Never again, on later wins (the key is read from the store, not from this run).
    for (int level : {3, 4, 9}) {
        score->ToCloseMenu();
        Game::LevelDataModule::SetMaxUnLockLevel(level);
        score = openScore();
        StepSeconds(3);
        EXPECT_FALSE(RatePanelController::IsShowing()) << "level " << level;
    }
}

TEST_F(RatePanelEntry, BackPressesThePanelsCloseButtonAndLeavesTheMenuBeneathAlone) {
    auto* back = scene.CreateGameObject("BackKey")->AddComponent<Game::BackKey>();
    ASSERT_NE(Open<Game::StartView>("StartView"), nullptr);
    Heard heard;
    RatePanelController* panel = ShowAndSettle(heard);
    ASSERT_NE(panel, nullptr);
    ToForm(*panel);
    EXPECT_TRUE(back->Press());
    EXPECT_EQ(heard.closed, std::vector<RatePanelType>{RatePanelType::Suggestion});
    EXPECT_FALSE(scene.QuitRequested()) << "Back on the start menu would leave the game";
    EXPECT_TRUE(back->Press()) << "sliding out: Back is taken and does nothing more";
    EXPECT_EQ(heard.closed.size(), 1u);
    StepSeconds(1);
    EXPECT_FALSE(RatePanelController::IsShowing());
    EXPECT_FALSE(scene.QuitRequested());
    // Without the panel, Back is the menu's again.
    EXPECT_TRUE(back->Press());
    EXPECT_TRUE(scene.QuitRequested());
}

}  // namespace

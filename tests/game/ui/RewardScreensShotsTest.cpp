// The result, wheel and reward screens as a player sees them, on two phone screens: the
// score view after a three-crown win with its offer, the crown-upgrade offer, the wheel
// at rest, after a gold spin with the flying coins and after a spin that won a water
// colour (in the reward box), the reward box and the get-gold offer.
// Each is kept as a screenshot in the build folder (screenshots/rewards/<screen>-<W>x<H>.png
// beside the game binary) and checked for the colours that must be there: gold crowns in
// their slots, the mint video buttons, the six coloured sectors and the coral pointer.
#include <gtest/gtest.h>

#include "support/FrameShot.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/GetGoldTween.h"
#include "game/ui/GetGoldView.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/StarUpView.h"

namespace {

using namespace Game;
using Engine::Rect;
using RewardViewsTest::RewardViewsFixture;

struct ScreenSize {
    int width, height;
};

class RewardScreensShots : public RewardViewsFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        const ScreenSize size = GetParam();
        ASSERT_TRUE(Engine::Display::Init(true, size.width, size.height));
        Engine::Input::SetScreenSize(size.width, size.height);
        GameApp::AdaptScreen(size.width, size.height);
        Build();
    }
    void TearDown() override {
        Engine::Display::Shutdown();
    }

    static std::filesystem::path ShotFolder() {
        return std::filesystem::path(INKBLOOM_GAME_BINARY).parent_path() / "screenshots" / "rewards";
    }
    void Render(const std::string& name) {
        shot.Render(scene, ShotFolder() / (name + "-" + std::to_string(GetParam().width) + "x" +
                                           std::to_string(GetParam().height) + ".png"));
        ASSERT_NE(shot.Frame(), nullptr);
    }
    double Share(const Rect& box, bool (*test)(const std::uint8_t*)) const { return shot.Share(box, test); }
    static Rect Bounds(const Engine::GameObject* go) {
        return dynamic_cast<Engine::RectTransform*>(go->transform())->WorldBounds();
    }
    // The whole screen fits the element: nothing important is cut off at either size.
    void ExpectOnScreen(const Engine::GameObject* go) const {
        const Rect b = Bounds(go);
        EXPECT_GE(b.x, -1.0f) << go->Name();
        EXPECT_GE(b.y, -1.0f) << go->Name();
        EXPECT_LE(b.x + b.width, static_cast<float>(shot.Frame()->w) + 1.0f) << go->Name();
        EXPECT_LE(b.y + b.height, static_cast<float>(shot.Frame()->h) + 1.0f) << go->Name();
    }

    TestSupport::FrameShot shot;
};

bool GoldPixel(const std::uint8_t* p) { return p[0] > 235 && p[1] > 180 && p[1] < 215 && p[2] < 90; }
bool Mint(const std::uint8_t* p) { return p[0] < 130 && p[1] > 190 && p[2] > 140 && p[2] < 200; }
bool Coral(const std::uint8_t* p) { return p[0] > 235 && p[1] > 100 && p[1] < 140 && p[2] > 100 && p[2] < 140; }
bool Pastel(const std::uint8_t* p) { return p[0] > 140 && p[1] > 170 && p[2] > 120 && !(p[0] > 240 && p[1] > 240 && p[2] > 240); }

TEST_P(RewardScreensShots, ScoreOfferWheelBoxAndGold) {
    // A three-crown win with a flower on offer.
    ScoreView* score = Open<ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    score->poolList = {{103, 1}};
    score->ChooseOffer();
    score->SetCrownCount(3);
    StepSeconds(1.2f);
    Render("score");
    for (const CrownItem& crown : score->crownArray) {
        EXPECT_GT(Share(Bounds(crown.objCronwIcon.Get()), GoldPixel), 0.05) << crown.objCronwIcon->Name();
    }
    EXPECT_GT(Share(Bounds(score->btnVideoReward->gameObject()), Mint), 0.4);
    EXPECT_GT(Share(Bounds(score->btnNextLevel->gameObject()), GoldPixel), 0.3);
    for (const auto* go : {score->btnNextLevel->gameObject(), score->btnHome->gameObject(), score->btnReStart->gameObject(),
                           score->GroupVideoReward.Get(), score->lblGoldValue->gameObject()}) {
        ExpectOnScreen(go);
    }

    // The same screen with a spin on offer once the player owns everything but gold.
    score->poolList = {{401, 1}};
    score->ChooseOffer();
    StepSeconds(0.5f);
    Render("score-spin");
    score->ToCloseMenu();

    StarUpView* offer = Open<StarUpView>("StarUpView");
    ASSERT_NE(offer, nullptr);
    StepSeconds(0.6f);
    Render("starup");
    EXPECT_GT(Share(Bounds(offer->btnCollect->gameObject()), Mint), 0.4);
    EXPECT_GT(Share(Bounds(offer->FindElement("picCrown1")), GoldPixel), 0.05);
    ExpectOnScreen(offer->btnSkip->gameObject());
    offer->ToCloseMenu();

    TurntableView* wheel = Open<TurntableView>("TurntableView");
    ASSERT_NE(wheel, nullptr);
    StepSeconds(0.3f);
    Render("wheel");
    EXPECT_GT(Share(Bounds(wheel->rotateTarget.Get()), Pastel), 0.4) << "the coloured sectors";
    EXPECT_GT(Share(Bounds(wheel->FindElement("picPointer")), Coral), 0.2);
    EXPECT_GT(Share(Bounds(wheel->BtnStart->gameObject()), GoldPixel), 0.3);
    ExpectOnScreen(wheel->BtnStart->gameObject());
    ExpectOnScreen(wheel->rotateTarget.Get());
    CommonTools::SeedRandom(3u);  // a gold sector
    wheel->BtnStart->Click();
    StepSeconds(3.3f);
    ASSERT_EQ(wheel->Rows()[static_cast<std::size_t>(wheel->mIndex)]->Type(), TurntableView::TypeGold);
    Render("wheel-won");
    EXPECT_GT(Share(Bounds(wheel->BtnVideo->gameObject()), Mint), 0.4);
    StepSeconds(2.0f);
    Render("wheel-close");
    ExpectOnScreen(wheel->BtnClose->gameObject());

    // A spin for a video that stops on a colour the player lacks: the water in the box.
    EventDispatcher::Instance().InvokeTrigger(EventNameList::OnViewVideo, VideoCallBack::Reward);
    StepSeconds(0.5f);
    CommonTools::SeedRandom(1u);  // the pink drop
    wheel->BtnStart->Click();
    StepSeconds(3.3f);
    ASSERT_EQ(wheel->Rows()[static_cast<std::size_t>(wheel->mIndex)]->Type(), TurntableView::TypeColor);
    StepSeconds(0.6f);
    Render("wheel-water");
    ASSERT_NE(RewardBoxView::Instance(), nullptr);
    ExpectOnScreen(RewardBoxView::Instance()->picRewardWater->gameObject());
    RewardBoxView::Instance()->OnOk();
    wheel->ToCloseMenu();

    RewardBoxView::Show("Flower_Sunflower", 0, 0, {});
    StepSeconds(0.6f);
    Render("rewardbox");
    EXPECT_GT(Share(Bounds(RewardBoxView::Instance()->btnOk->gameObject()), GoldPixel), 0.3);
    RewardBoxView::Show("", 3, 150, {});
    StepSeconds(0.6f);
    Render("rewardbox-gold");
    RewardBoxView::Instance()->OnOk();

    GetGoldView* gold = Open<GetGoldView>("GetGoldView");
    ASSERT_NE(gold, nullptr);
    StepSeconds(0.6f);
    Render("getgold");
    EXPECT_GT(Share(Bounds(gold->btnCollect->gameObject()), Mint), 0.4);
    GetGoldTween::Play("+ 200");
    StepSeconds(0.5f);
    Render("getgold-coins");
}

INSTANTIATE_TEST_SUITE_P(Phones, RewardScreensShots, ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 2400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

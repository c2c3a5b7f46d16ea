// The bottom banner and the views: while the banner shows, every view starts above it,
// so no button lies under the banner and a tap on a button's centre reaches the
// button, not the ad; when the banner hides, the views fill the screen again. The
// score view and the shop are drawn with the banner and kept as screenshots
// (screenshots/banner/<view>-<W>x<H>.png beside the game binary).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/render/Display.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/ShopView.h"
#include "game/ui/UIAdaptivePoivt.h"
#include "game/ui/UIViewArea.h"
#include "support/FrameShot.h"

namespace {

using namespace Game;
using Engine::Rect;
using RewardViewsTest::RewardViewsFixture;

using TestSupport::Describe;
using TestSupport::ScreenSize;

class BannerSpace : public RewardViewsFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        const ScreenSize size = GetParam();
        ASSERT_TRUE(Engine::Display::Init(true, size.width, size.height));
        Engine::Input::SetScreenSize(size.width, size.height);
        GameApp::AdaptScreen(size.width, size.height);
        Build();
        SDKManager::Instance()->LoadBannerAd();
        StepSeconds(0.6f);  // loaded and shown
        ASSERT_TRUE(network->BannerVisible());
        banner = network->bannerScreenRect(size.width, size.height);
        ASSERT_GT(banner.height, 0);
    }
    void TearDown() override { Engine::Display::Shutdown(); }

    std::string SizeName() const { return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height); }
    void Shot(const std::string& view) {
        shot.Render(scene, std::filesystem::path(INKBLOOM_GAME_BINARY).parent_path() / "screenshots" / "banner" /
                               (view + "-" + SizeName() + ".png"));
    }

    // Every button of the view the player can see is clear of the banner, on the screen,
    // and a touch at its centre goes to it (the banner's own touch area lies above
    // every canvas, so a covered button would lose the touch to the ad).
    void ExpectButtonsClear(UIMediator& view) {
        const auto buttons = view.gameObject()->GetComponentsInChildren<Engine::Button>();
        ASSERT_GE(buttons.size(), 3u);
        const auto w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
        for (Engine::Button* button : buttons) {
            const Rect r = dynamic_cast<Engine::RectTransform*>(button->transform())->WorldBounds();
            SCOPED_TRACE(button->gameObject()->Name() + " at " + Describe(r) + ", banner " + Describe(banner));
            EXPECT_FALSE(r.Overlaps(banner));
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= w + 0.5f && r.y + r.height <= h + 0.5f);
            const Engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
            Engine::Graphic* hit = Engine::EventSystem::current()->Raycast(centre);
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->gameObject()->GetComponentInParent<Engine::Button>(), button) << hit->gameObject()->Name();
        }
    }

    // The view's rectangle: from the banner's top to the top of the screen.
    void ExpectAboveBanner(UIMediator& view) {
        const Rect r = dynamic_cast<Engine::RectTransform*>(view.transform())->WorldBounds();
        EXPECT_NEAR(r.y, banner.y + banner.height, 0.5f);
        EXPECT_NEAR(r.y + r.height, static_cast<float>(GetParam().height), 0.5f);
        EXPECT_NEAR(r.width, static_cast<float>(GetParam().width), 0.5f);
    }

    Rect banner;
    TestSupport::FrameShot shot;
};

TEST_P(BannerSpace, ScoreViewAndShopKeepEveryButtonClearOfTheBanner) {
    ScoreView* score = Open<ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    score->SetCrownCount(3);
    StepSeconds(1.2f);
    Shot("score");
    ExpectAboveBanner(*score);
    ExpectButtonsClear(*score);
    score->ToCloseMenu();

    auto* shop = Open<ShopView>("ShopView");
    ASSERT_NE(shop, nullptr);
    StepSeconds(0.5f);
    Shot("shop");
    ExpectAboveBanner(*shop);
    ExpectButtonsClear(*shop);
    Engine::GameObject* getGold = shop->FindElement("Get Gold");
    ASSERT_NE(getGold, nullptr);
    EXPECT_GE(dynamic_cast<Engine::RectTransform*>(getGold->transform())->WorldBounds().y, banner.y + banner.height);
}

TEST_P(BannerSpace, ViewsFillTheScreenAgainWhenTheBannerHides) {
    ScoreView* score = Open<ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    StepFrames(1);
    auto* area = canvas->GetComponent<UIViewArea>();
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->Current().bottom, 0);
    EXPECT_EQ(area->Current().top, 0);

    SDKManager::Instance()->OnHideBannerAd();
    StepFrames(1);
    const Rect full = dynamic_cast<Engine::RectTransform*>(score->transform())->WorldBounds();
    EXPECT_EQ(area->Current().bottom, 0);
    EXPECT_NEAR(full.y, 0, 0.5f);
    EXPECT_NEAR(full.height, static_cast<float>(GetParam().height), 0.5f);
    const auto* rt = dynamic_cast<Engine::RectTransform*>(score->transform());
    const auto* canvasRect = dynamic_cast<Engine::RectTransform*>(canvas->transform());
    EXPECT_NEAR(rt->SizeDelta().x, canvasRect->SizeDelta().x, 0.01f) << "the view has the canvas's size again";
    EXPECT_NEAR(rt->SizeDelta().y, canvasRect->SizeDelta().y, 0.01f);

    SDKManager::Instance()->LoadBannerAd();  // shown again
    StepFrames(1);
    ExpectAboveBanner(*score);
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTabletScreens, BannerSpace,
                         ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 2400}, ScreenSize{1536, 2048}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The reserve a banner takes, in canvas units: from the nearer edge of the screen to the
// banner's far side; nothing for no banner or one off the screen.
TEST(ViewAreaReserve, BannerStripsBecomeCanvasUnitsAtTheNearerEdge) {
    struct Case {
        Rect banner;
        float screenHeight, scale, bottom, top;
    };
    const Case cases[] = {
        {{0, 0, 720, 96}, 1280, 0.5f, 192, 0},      // bottom strip, 2 units a pixel
        {{0, 1184, 720, 96}, 1280, 0.5f, 0, 192},   // top strip
        {{0, 10, 720, 90}, 1280, 1, 100, 0},        // a gap below it still cannot hold a button
        {{}, 1280, 1, 0, 0},                        // no banner
        {{0, -200, 720, 96}, 1280, 1, 0, 0},        // off the screen
        {{0, 0, 720, 96}, 1280, 0, 0, 0},           // no canvas scale yet
    };
    for (const auto& c : cases) {
        const auto r = UIViewArea::ReserveFor(c.banner, c.screenHeight, c.scale);
        EXPECT_FLOAT_EQ(r.bottom, c.bottom) << Describe(c.banner);
        EXPECT_FLOAT_EQ(r.top, c.top) << Describe(c.banner);
    }
}

}  // namespace

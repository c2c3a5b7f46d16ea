// The score view with the promotion bar as a player sees it, on two phone screens, kept
// as screenshots (screenshots/promotion/score-bar-<W>x<H>.png beside the game binary):
// the bar sits on screen beside the offer without covering it or any button, and each
// tile shows its downloaded icon and its title. A shot mid-flip shows a tile turning.
#include <gtest/gtest.h>

#include "PromotionBarFixture.h"
#include "engine/render/Display.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/FrameShot.h"

namespace {

using namespace PromotionTest;
using Engine::Rect;
using Game::PromotionPanelManager;

struct ScreenSize {
    int width, height;
};

class PromotionBarShots : public PromotionBarFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        const ScreenSize size = GetParam();
        ASSERT_TRUE(Engine::Display::Init(true, size.width, size.height));
        Engine::Screen::width = size.width;
        Engine::Screen::height = size.height;
        Engine::Input::SetScreenSize(size.width, size.height);
        Game::GameApp::AdaptScreen(size.width, size.height);
    }
    void TearDown() override { Engine::Display::Shutdown(); }

    void Render(const std::string& name) {
        const auto folder = std::filesystem::path(INKBLOOM_GAME_BINARY).parent_path() / "screenshots" / "promotion";
        shot.Render(scene, folder / (name + "-" + std::to_string(GetParam().width) + "x" +
                                     std::to_string(GetParam().height) + ".png"));
        ASSERT_NE(shot.Frame(), nullptr);
    }
    static Rect Bounds(const Engine::GameObject* go) {
        return dynamic_cast<Engine::RectTransform*>(go->transform())->WorldBounds();
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }

    TestSupport::FrameShot shot;
};

// The icon colours the server paints are never the cream of the bar or the white card.
bool Coloured(const std::uint8_t* p) {
    return !(p[0] > 225 && p[1] > 225 && p[2] > 210) && (std::abs(p[0] - p[1]) > 12 || std::abs(p[1] - p[2]) > 12);
}

TEST_P(PromotionBarShots, TheScoreViewWithThePromotionBar) {
    server.SetAnswer(Answer(Entries(5)));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitForTiles(*bar, 5));
    Game::ScoreView* score = Open<Game::ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    score->poolList = {{103, 1}};
    score->ChooseOffer();
    score->SetCrownCount(3);
    ASSERT_TRUE(bar->IsBarShown());
    Frames(70);  // the crowns land
    Render("score-bar");

    const Rect barBox = Bounds(bar->AdBar.Get());
    EXPECT_GE(barBox.x, -1.0f);
    EXPECT_LE(barBox.x + barBox.width, static_cast<float>(shot.Frame()->w) + 1.0f);
    EXPECT_GE(barBox.y, -1.0f);
    EXPECT_LE(barBox.y + barBox.height, static_cast<float>(shot.Frame()->h) + 1.0f);
    for (const Engine::GameObject* go : {score->GroupVideoReward.Get(), score->btnNextLevel->gameObject(),
                                         score->btnHome->gameObject(), score->btnReStart->gameObject()}) {
        EXPECT_FALSE(Overlap(barBox, Bounds(go))) << "the bar covers " << go->Name();
    }
    ASSERT_EQ(bar->ShowingItems.size(), 3u);
    for (const auto& tile : bar->ShowingItems) {
        const Rect box = Bounds(tile->gameObject());
        EXPECT_GE(box.y, barBox.y - 1.0f);
        EXPECT_LE(box.y + box.height, barBox.y + barBox.height + 1.0f);
        EXPECT_NEAR(box.height / box.width, 1.26f, 0.02f);
        EXPECT_GT(shot.Share(Bounds(tile->icon->gameObject()), Coloured), 0.8) << tile->title->text();
        EXPECT_FALSE(tile->title->text().empty());
    }

    // Half way through the first flip.
    Frames(static_cast<int>(PromotionPanelManager::RefreshTime * 60) - 70 + 4);
    Render("score-bar-flip");
}

INSTANTIATE_TEST_SUITE_P(Phones, PromotionBarShots, ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 2400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

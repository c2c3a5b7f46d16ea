// The fade mask and the tips bubble on their shipped templates under the root canvas.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/FlowFixture.h"
#include "game/ui/LoadMask.h"
#include "game/ui/TipsView.h"

using namespace Game;

namespace {

TEST(FlowTemplates, ThePlayViewFadeAndTipsTemplatesValidateAndNameExistingPictures) {
    const std::filesystem::path savedRoot = Engine::Resources::Root();
    Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    // Clearing the cache after the root changes makes Load read these templates from the test
    // root; the clear at the end keeps them from reaching tests that use the saved root.
    Engine::Template::ClearCache();
    for (const char* path : {"Prefabs/UI/PlayView", "Prefabs/UI/LoadMask", "Prefabs/UI/TipsView"}) {
        SCOPED_TRACE(path);
        // A new catcher for each path, made before Load, so the lines checked below belong to this
        // template alone.
        TestSupport::LogCatcher log;
        const auto t = Engine::Template::Load(path);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Validate(), "");
        EXPECT_FALSE(log.Contains("not found")) << (log.Lines().empty() ? "" : log.Lines().back());
    }
    Engine::Template::ClearCache();
    Engine::Resources::SetRoot(savedRoot);
}

class OverlaysTest : public FlowTests::FlowFixture {
protected:
    // Runs before each test body, since gtest makes a new fixture object per test. PlayViewTest
    // passes the same argument on as its controller flag, so these tests go without the
    // controller.
    OverlaysTest() { Build(false); }
    float Now() const { return Engine::Time::time; }
};

TEST_F(OverlaysTest, AScreenChangeHappensAtFullBlackHalfWayThroughItsEightTenths) {
    // A list rather than a flag, so that an action run twice shows up as a second entry.
    std::vector<float> ranAt;
    const float start = Now();
    LoadMask::Load([&] { ranAt.push_back(Now() - start); });
    LoadMask* mask = LoadMask::Instance();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->transform()->Parent(), ui->root()->transform());
    EXPECT_TRUE(ranAt.empty()) << "never at once";

    float lastAlpha = 0;
    // -1 means not seen yet. The two second limit in the loop ends the test if the mask never
    // hides.
    float blackAt = -1, goneAt = -1;
    while (goneAt < 0 && Now() - start < 2) {
        Frame();
        const float a = mask->picMask->color.a;
        // The action runs inside Frame, so the first pass that finds ranAt filled reads the alpha
        // of that very frame. Later passes skip both branches, and the way back to clear is judged
        // only by its end.
        if (ranAt.empty()) {
            EXPECT_GE(a, lastAlpha) << "darkening";
        } else if (blackAt < 0) {
            blackAt = Now() - start;
            EXPECT_EQ(a, 1.0f) << "the action runs at full black";
        }
        // The mask swallows touches while it shows: nothing below can be drawn on.
        if (mask->gameObject()->ActiveSelf()) {
            EXPECT_EQ(Engine::EventSystem::current()->Raycast({360, 640}), mask->picMask.Get());
        } else {
            goneAt = Now() - start;
        }
        lastAlpha = a;
    }
    ASSERT_EQ(ranAt.size(), 1u);
    EXPECT_NEAR(ranAt[0], 0.5f, Dt + 1e-4f);
    EXPECT_NEAR(goneAt, 0.8f, 2 * Dt + 1e-4f);
    EXPECT_EQ(mask->picMask->color, Engine::Color(0, 0, 0, 0));
    EXPECT_EQ(Engine::EventSystem::current()->Raycast({360, 640}), nullptr);

    LoadMask::Load({});
    EXPECT_EQ(LoadMask::Instance(), mask) << "one mask, reused";
}

TEST_F(OverlaysTest, ASecondFadeStartsAgainAndReplacesTheActionNotYetRun) {
    int first = 0, second = 0;
    const float start = Now();
    // This action would be due at 0.5 s. The second call comes at about 0.3 s and starts the wait
    // again, so its own action is expected at 0.3 + 0.5 = 0.8 s.
    LoadMask::Load([&] { ++first; });
    Seconds(0.3f);
    LoadMask::Load([&] { ++second; });
    // Read before any frame has run, so Load itself must have reset the colour.
    EXPECT_EQ(LoadMask::Instance()->picMask->color.a, 0.0f) << "from clear again";
    float secondAt = -1;
    // Runs the full two seconds instead of stopping at the second action, so a late first action
    // or a repeat would still be counted.
    while (Now() - start < 2) {
        Frame();
        if (second == 1 && secondAt < 0) secondAt = Now() - start;
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(secondAt, 0.8f, 2 * Dt + 1e-4f);
}

TEST_F(OverlaysTest, TheFadeStaysAboveAViewOpenedAtFullBlack) {
    LoadMask::Load([&] { ui->OpenUI("PlayView", GameConfigs::ResourcesPath_UI); });
    // Just past the action at 0.5 s and before the mask hides at 0.8 s, so view and mask are both
    // present.
    Seconds(0.55f);
    PlayView* view = View();
    ASSERT_NE(view, nullptr);
    const Engine::Transform* root = ui->root()->transform();
    EXPECT_GT(LoadMask::Instance()->transform()->GetSiblingIndex(), view->transform()->GetSiblingIndex());
    EXPECT_EQ(LoadMask::Instance()->transform()->GetSiblingIndex(), root->ChildCount() - 1);
}

TEST_F(OverlaysTest, ATipShowsOnTopForTwoSecondsFromItsFirstCall) {
    // Gives the root another child, which the tip must be placed above.
    ui->OpenUI("PlayView", GameConfigs::ResourcesPath_UI);
    const float start = Now();
    TipsView::ShowTips("Not enough gold coins!");
    TipsView* tips = TipsView::Instance();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->gameObject()->ActiveSelf());
    EXPECT_EQ(tips->lblText->text(), "Not enough gold coins!");
    EXPECT_EQ(tips->transform()->GetSiblingIndex(), ui->root()->transform()->ChildCount() - 1);
    EXPECT_EQ(Engine::EventSystem::current()->Raycast({360, 640 + 260}), nullptr) << "a tip lets touches through";

    Seconds(1.0f);
    TipsView::ShowTips("No video at this time");
    EXPECT_EQ(tips->lblText->text(), "No video at this time");
    float hiddenAt = -1;
    while (hiddenAt < 0 && Now() - start < 4) {
        Frame();
        if (!tips->gameObject()->ActiveSelf()) hiddenAt = Now() - start;
    }
    // The earlier call's hide is still due: the bubble goes 2 s after the first tip.
    EXPECT_NEAR(hiddenAt, 2.0f, Dt + 1e-4f);
    // A hide counted from the second call would fall at 3 s; this waits to about 4 s, past it, so
    // the bubble must stay hidden and the next tip starts from an inactive one.
    Seconds(2.0f);
    EXPECT_FALSE(tips->gameObject()->ActiveSelf());

    TipsView::ShowTips("again");
    EXPECT_EQ(TipsView::Instance(), tips) << "one bubble, reused";
    EXPECT_TRUE(tips->gameObject()->ActiveSelf());
}

}  // namespace

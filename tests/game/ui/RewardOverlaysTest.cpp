// The reward box, the flying coins and the get-gold offer, and the shipped templates of
// the result, wheel and reward views: they validate, name pictures that exist and carry
// the elements the views look up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Template.h"
#include "engine/ui/UITween.h"
#include "game/core/GameConfigs.h"
#include "game/ui/GetGoldTween.h"
#include "game/ui/GetGoldView.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/StarUpView.h"
#include "game/ui/TurntableRewardItem.h"

using namespace Game;
using RewardViewsTest::RewardViewsFixture;

namespace {

// Reads the reward UI back as plain values so that tests can compare whole lists. Box groups are
// judged by their scale, not by an active flag, because the pop-in tween works on the scale.
// Flying coins are found as clones under the root canvas. Time moves only when a test steps it, so
// a check made before a step sees what the call itself did.
class RewardOverlaysTest : public RewardViewsFixture {
protected:
    // The order of this array is the kind numbering used by RewardBoxView::Show: 0 flower, 1
    // water, 2 pen, 3 gold. The index is not range-checked, so callers must pass 0 to 3.
    Engine::GameObject* Group(RewardBoxView* box, int kind) const {
        const Engine::Ref<Engine::GameObject> groups[] = {box->objRewardFlower, box->objRewardWater, box->objRewardPen,
                                                          box->objRewardGold};
        return groups[kind].Get();
    }
    // Kinds whose group is popping in or shown.
    std::vector<int> GroupsShown(RewardBoxView* box) const {
        // Kinds are collected in ascending order, so the result can be compared directly with a
        // literal list. A group resting at scale 0 is left out, and one that is just growing
        // counts as soon as its x scale passes 0.01.
        std::vector<int> shown;
        for (int kind = 0; kind < 4; ++kind) {
            if (Group(box, kind)->transform()->LocalScale().x > 0.01f) shown.push_back(kind);
        }
        return shown;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        // One caption per live effect, in the order of the canvas children, which is how a test
        // can tell two overlapping effects apart. The text is recognised by the name of its
        // object, so renaming "Content" in the template would empty this list.
        for (Engine::GameObject* effect : CanvasChildren("GetGold(Clone)")) {
            for (Engine::Text* text : effect->GetComponentsInChildren<Engine::Text>(true)) {
                if (text->gameObject()->Name() == "Content") captions.push_back(text->text());
            }
        }
        return captions;
    }
};

// --- the reward box ---

TEST_F(RewardOverlaysTest, AGoldBoxIgnoresTheIconAndShowsTheAmount) {
    Build();
    // A flower icon is passed on purpose together with kind 3: the kind decides what is shown, and
    // the icon must not reach the flower picture.
    ASSERT_TRUE(RewardBoxView::Show("Flower_Rose", 3, 150, {}));
    RewardBoxView* box = RewardBoxView::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->gameObject()->ActiveSelf());
    EXPECT_EQ(box->transform()->Parent(), canvas->transform());
    EXPECT_EQ(box->lblGoldValue->text(), "150");
    // SpriteName gives an empty string when there is no sprite, so this holds whether the flower
    // picture is unset or still has the template's own sprite.
    EXPECT_EQ(SpriteName(box->picRewardFlower.Get()).find("Flower_Rose"), std::string::npos);
    StepSeconds(0.6f);
    EXPECT_EQ(GroupsShown(box), (std::vector<int>{3}));
    EXPECT_NEAR(Group(box, 3)->transform()->LocalScale().x, 1.0f, 1e-3f) << "the gold group popped in";
}

// One kind of box. The icon is part of a sprite name for the flower and the pen, but a hex colour
// for water, which has no picture of its own to look up.
struct BoxCase {
    const char* name;
    int kind;
    const char* icon;
};

class RewardBoxKindTest : public RewardOverlaysTest, public ::testing::WithParamInterface<BoxCase> {};

// Runs after a finished gold box, so the reused box starts with group 3 at full scale. That makes
// the reset visible: without it, GroupsShown would return 3 next to the new kind.
TEST_P(RewardBoxKindTest, EachKindPopsInItsOwnGroupWithItsPicture) {
    Build();
    const BoxCase& c = GetParam();
    RewardBoxView::Show("", 3, 10, {});  // an earlier box of another kind
    StepSeconds(0.6f);
    ASSERT_TRUE(RewardBoxView::Show(c.icon, c.kind, 0, {}));
    RewardBoxView* box = RewardBoxView::Instance();
    // No frame has passed since Show, so the groups must be reset inside the call and not by a
    // later tween step.
    EXPECT_TRUE(GroupsShown(box).empty()) << "every group starts from nothing";
    auto* tween = Group(box, c.kind)->GetComponent<Engine::UITween>();
    ASSERT_NE(tween, nullptr);
    EXPECT_TRUE(tween->Enabled());
    // The tween must already be running forward although the group is still at scale 0; otherwise
    // the group would stay invisible.
    EXPECT_TRUE(tween->IsForward());
    StepSeconds(0.6f);
    EXPECT_EQ(GroupsShown(box), (std::vector<int>{c.kind}));
    if (c.kind == 1) {
        EXPECT_EQ(box->picRewardWater->color, CommonTools::HexToColor(c.icon));
    } else {
        const Engine::Image* pic = c.kind == 0 ? box->picRewardFlower.Get() : box->picRewardPen.Get();
        EXPECT_NE(SpriteName(pic).find(c.icon), std::string::npos) << SpriteName(pic);
    }
}

// The case name becomes the suffix of the test name, and googletest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Kinds, RewardBoxKindTest,
                         ::testing::Values(BoxCase{"Flower", 0, "Flower_Lotus"}, BoxCase{"Water", 1, "4CD97BFF"},
                                           BoxCase{"Pen", 2, "Pen_Quill"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box is a single reused object, so an action kept from one showing could run again at the
// next. The counter goes to 1 on the first dismissal and must still be 1 after the second.
TEST_F(RewardOverlaysTest, DismissingRunsTheActionOfThatShowingOnly) {
    Build();
    int dismissed = 0;
    // The action refers to a local of this test, so it must not run after the body has ended.
    RewardBoxView::Show("Pen_Brush", 2, 0, [&] { ++dismissed; });
    StepFrames(1);  // the box wires its button when it starts
    RewardBoxView* box = RewardBoxView::Instance();
    box->btnOk->Click();
    EXPECT_FALSE(box->gameObject()->ActiveSelf());
    EXPECT_EQ(dismissed, 1);
    RewardBoxView::Show("Pen_Brush", 2, 0, {});  // a purchase: no action
    EXPECT_EQ(RewardBoxView::Instance(), box) << "one box, reused";
    // This click runs with an empty action, so the box has to cope with having nothing to call as
    // well as forget the earlier one.
    box->btnOk->Click();
    EXPECT_EQ(dismissed, 1);
}

// The view is opened after the box already exists, which gives the second Show something to move
// above. Creating the box last would not be enough to pass.
TEST_F(RewardOverlaysTest, TheBoxComesOnTopOfEveryViewEachTimeItShows) {
    Build();
    RewardBoxView::Show("", 3, 5, {});
    RewardBoxView* box = RewardBoxView::Instance();
    box->btnOk->Click();
    Open<GetGoldView>("GetGoldView");
    RewardBoxView::Show("", 3, 5, {});
    // The last child of the canvas is the topmost one, so being at the back of the list means
    // being in front on screen.
    EXPECT_EQ(canvas->transform()->Children().back(), box->transform());
}

// 4 and -1 lie just outside either end of the valid range 0 to 3. Both are refused before a box is
// created, which is why Instance is still null afterwards.
TEST_F(RewardOverlaysTest, AKindOutsideTheFourIsNotShown) {
    Build();
    TestSupport::LogCatcher log;
    EXPECT_FALSE(RewardBoxView::Show("Wheel_Spin", 4, 0, {}));
    EXPECT_FALSE(RewardBoxView::Show("x", -1, 0, {}));
    EXPECT_EQ(RewardBoxView::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("reward kind 4"));
}

// --- flying coins ---

TEST_F(RewardOverlaysTest, EachPlayIsItsOwnEffectGoneAfterOnePointSevenSeconds) {
    Build();
    GetGoldTween* first = GetGoldTween::Play("+ 20");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->twns.empty());
    for (const auto& tween : first->twns) {
        EXPECT_TRUE(tween->Enabled());
        EXPECT_TRUE(tween->IsForward());
    }
    StepSeconds(0.5f);
    GetGoldTween::Play("+ 50");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"+ 20", "+ 50"})) << "two on screen at once";
    StepSeconds(1.25f);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"+ 50"}));
    StepSeconds(0.5f);
    EXPECT_TRUE(Captions().empty());
}

// --- the get-gold offer ---

TEST_F(RewardOverlaysTest, TheGetGoldOfferPaysTheVideoGoldShowsCoinsAndCloses) {
    Build();
    GetGoldView* view = Open<GetGoldView>("GetGoldView");
    ASSERT_NE(view, nullptr);
    // A closed video and an event without data are both tried before the real one. Neither is a
    // reward, so the offer must stay open and still be payable.
    for (const EventData& data : {EventData(VideoCallBack::Close), EventData()}) {
        EventDispatcher::Instance().InvokeTrigger(EventNameList::OnViewVideo, data);
    }
    EXPECT_TRUE(view->IsOpened);
    view->btnCollect->Click();
    // The test network pays two seconds after the click. Stopping at 2.5 s leaves the coins about
    // half a second into their 1.7 s, so the effect can still be found.
    StepSeconds(2.5f);
    EXPECT_EQ(Gold(), StartGold + GameConfigs::Video_GetGold);
    // Pins the amount itself: the check above would follow a changed constant, and the last check
    // of this test uses the literal 200.
    EXPECT_EQ(GameConfigs::Video_GetGold, 200);
    EXPECT_EQ(Captions(), (std::vector<std::string>{""}));
    EXPECT_FALSE(view->IsOpened);
    // The reward event reaches whoever listens, so a closed offer has to ignore it. Gold stays at
    // 500 + 200 = 700.
    PublishReward();
    EXPECT_EQ(Gold(), StartGold + 200) << "a closed offer pays nothing";
}

TEST_F(RewardOverlaysTest, SkippingTheGetGoldOfferClosesIt) {
    Build();
    GetGoldView* view = Open<GetGoldView>("GetGoldView");
    view->btnSkip->Click();
    EXPECT_FALSE(view->IsOpened);
    // Skipping must leave the wallet at the starting 500.
    EXPECT_EQ(Gold(), StartGold);
}

// --- the shipped templates ---

TEST_F(RewardOverlaysTest, TheTemplatesValidateAndNamePicturesThatExist) {
    Build();
    for (const char* path : {"Prefabs/UI/ScoreView", "Prefabs/UI/StarUpView", "Prefabs/UI/TurntableView",
                             "Prefabs/UI/UIItem/TurntableRewardItem", "Prefabs/UI/GetGoldView", "Prefabs/UI/RewardBoxView",
                             "Prefabs/UI/GetGold"}) {
        SCOPED_TRACE(path);
        // A new catcher for each path keeps a message about a missing resource with the template
        // that caused it.
        TestSupport::LogCatcher log;
        auto tpl = Engine::Template::Load(path);
        ASSERT_NE(tpl, nullptr);
        EXPECT_EQ(tpl->Validate(), "");
        Engine::GameObject* go = tpl->Instantiate(canvas->transform());
        ASSERT_NE(go, nullptr);
        for (Engine::Image* image : go->GetComponentsInChildren<Engine::Image>(true)) {
            EXPECT_TRUE(image->sprite) << image->gameObject()->Name();
            // An image can have a sprite whose texture is just a placeholder, so having a sprite
            // does not prove that the picture exists. Both are checked.
            if (image->sprite) {
                EXPECT_FALSE(image->sprite->GetTexture()->IsPlaceholder()) << image->gameObject()->Name();
            }
        }
        EXPECT_FALSE(log.Contains("not found"));
        // Removed at once so that the next template is instantiated on a canvas without this one.
        Engine::DestroyImmediate(go);
    }
}

TEST_F(RewardOverlaysTest, TheViewsFindEveryElementTheyLookUp) {
    Build();
    // Installed before the first view opens, because the buttons are wired while views open and
    // the check at the end covers the whole run.
    TestSupport::LogCatcher log;
    ScoreView* score = Open<ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    // The elements are looked up by name at run time, so a renamed template object would compile
    // and fail only when the view is used. This list has to follow the names in the template.
    for (const char* name : {"lblLevel", "CrownItem1", "CrownItem2", "CrownItem3", "picCrownBg1", "picCrownBg2", "picCrownBg3",
                             "picCrown1", "picCrown2", "picCrown3", "btnNextLevel", "btnReStart", "btnHome", "btnLevel",
                             "lblGoldValue", "GroupVideoReward", "btnVideoReward", "RewardGold", "lblRewardGoldValue",
                             "RewardWater", "picRewardWater", "RewardFlower", "picRewardFlower", "RewardPen", "picRewardPen",
                             "RewardTurntable", "GroupFree", "lblRewardItemPrice", "AddGold", "btnShop"}) {
        EXPECT_NE(score->FindElement(name), nullptr) << name;
    }
    TurntableView* wheel = Open<TurntableView>("TurntableView");
    ASSERT_NE(wheel, nullptr);
    for (const auto& item : wheel->turntableRewards) {
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->icon);
        EXPECT_TRUE(item->text);
    }
    EXPECT_TRUE(wheel->rotateTarget && wheel->BtnStart && wheel->BtnClose && wheel->BtnVideo && wheel->lblGoldValue);
    // The start and video buttons need a tween on their own object, so a tween on a child would
    // not satisfy this.
    EXPECT_NE(wheel->BtnStart->GetComponent<Engine::UITween>(), nullptr);
    EXPECT_NE(wheel->BtnVideo->GetComponent<Engine::UITween>(), nullptr);
    StarUpView* offer = Open<StarUpView>("StarUpView");
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->btnCollect && offer->btnSkip);
    GetGoldView* gold = Open<GetGoldView>("GetGoldView");
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(gold->btnCollect && gold->btnSkip);
    RewardBoxView::Show("", 3, 1, {});
    RewardBoxView* box = RewardBoxView::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->btnOk && box->objRewardFlower && box->objRewardWater && box->objRewardPen && box->objRewardGold &&
                box->picRewardFlower && box->picRewardWater && box->picRewardPen && box->lblGoldValue);
    EXPECT_FALSE(log.Contains("SetBtnFunc: no button"));
}

}  // namespace

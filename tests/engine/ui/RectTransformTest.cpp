// Rectangle layout: anchors, pivot, anchored position, size delta and offsets against a
// parent rectangle, world corners, re-layout when the parent changes, and the canvas
// keeping its rectangle the size of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "UiTestSupport.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "support/SceneFixture.h"

using namespace Engine;
using UiTest::ExpectNear;

namespace {

// Scene with one RectTransform parent, 400 x 300, that has no parent of its own. Its pivot is in
// the centre, so in its own space it runs from -200 to 200 across and from -150 to 150 upwards;
// the expected numbers in these tests are measured from that centre.
class RectLayout : public TestSupport::SceneFixture {
protected:
    RectLayout() {
        parentObject = GameObject::Create("parent", nullptr, std::make_unique<RectTransform>());
        parent = static_cast<RectTransform*>(parentObject->transform());
        parent->SetSizeDelta({400, 300});
    }
    // Puts the child under `parent` unless another rectangle is given. Create is handed a
    // RectTransform, which is what makes the static_cast of transform() valid.
    RectTransform* Child(const std::string& name, RectTransform* under = nullptr) {
        auto* go = GameObject::Create(name, under ? under : parent, std::make_unique<RectTransform>());
        return static_cast<RectTransform*>(go->transform());
    }
    GameObject* parentObject = nullptr;
    RectTransform* parent = nullptr;
};

// Settings to apply and the layout they must give. `rect` is in the child's own space, measured
// from its pivot; `local` is where that pivot lies, measured from the parent's pivot.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Rect rect;
    Vector2 local;
};

// Size is the parent's span between the anchors plus the size delta: "stretched with margins" gets
// 400 - 20 = 380 by 300 - 40 = 260. The rect starts at minus pivot times size, here -190 and -130.
// The anchored position counts from the point the pivot picks between the anchors: "bottom strip"
// takes the middle of the bottom edge, (0, -150), and 5 above it gives (0, -145).
TEST_F(RectLayout, PlacesAChildByItsAnchorsPivotPositionAndSize) {
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {10, 20}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {-190, -130, 380, 260}, {0, 0}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 60}, {0, -60, 50, 60}, {-190, 140}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {-40, 30}, {-180, 0, 360, 30}, {0, -145}},
        {"right edge", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {40, 40}, {-40, -20, 40, 40}, {192, 0}},
        {"stretched, pivot low-left", {0, 0}, {1, 1}, {0, 0}, {5, 5}, {-10, -10}, {0, 0, 390, 290}, {-195, -145}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = Child(c.name);
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.position);
        rt->SetSizeDelta(c.size);
        const Rect r = rt->rect();
        EXPECT_NEAR(r.x, c.rect.x, 1e-3f);
        EXPECT_NEAR(r.y, c.rect.y, 1e-3f);
        EXPECT_NEAR(r.width, c.rect.width, 1e-3f);
        EXPECT_NEAR(r.height, c.rect.height, 1e-3f);
        ExpectNear(rt->LocalPosition(), c.local);
    }
}

// With the anchors at the parent's corners, the size delta is offset max minus offset min: -30 -
// 10 = -40 and -40 - 20 = -60. The anchored position is offset min plus pivot times size delta: 10
// - 20 = -10 and 20 - 30 = -10.
TEST_F(RectLayout, OffsetsMoveOneCornerAndKeepTheOther) {
    RectTransform* rt = Child("inset");
    rt->StretchToParent();
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    const Rect r = rt->rect();
    EXPECT_FLOAT_EQ(r.width, 360);
    EXPECT_FLOAT_EQ(r.height, 240);
    ExpectNear(rt->SizeDelta(), {-40, -60});
    ExpectNear(rt->AnchoredPosition(), {-10, -10});
    // Read back after both writes: setting the max corner changes size delta and position
    // together, and must do so without moving the min corner set before it.
    ExpectNear(rt->OffsetMin(), {10, 20});
    ExpectNear(rt->OffsetMax(), {-30, -40});
    // Left edge at -200 + 10, bottom at -150 + 20 in the parent.
    Vector2 c[4];
    rt->GetWorldCorners(c);
    ExpectNear(c[0], {-190, -130});
    // Corner 2 is the upper right: 200 - 30 = 170 and 150 - 40 = 110.
    ExpectNear(c[2], {170, 110});
}

// Corners run from the lower left through upper left and upper right to lower right. The parent's
// scale of 2 applies to its child's size too, so 50 x 20 units become 100 x 40 in the world,
// reaching left and down from (500, 500) because the pivot is the upper-right corner.
TEST_F(RectLayout, WorldCornersFollowTheParentsPlaceScaleAndTurn) {
    parent->SetLocalPosition({100, 200, 0});
    parent->SetLocalScale({2, 2, 1});
    RectTransform* rt = Child("box");
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetPivot({1, 1});
    rt->SetSizeDelta({50, 20});
    Vector2 c[4];
    rt->GetWorldCorners(c);
    // The parent's upper-right corner is (200, 150) locally: (500, 500) in the world.
    ExpectNear(c[2], {500, 500});
    ExpectNear(c[0], {400, 460});
    ExpectNear(c[1], {400, 500});
    ExpectNear(c[3], {500, 460});
    const Rect bounds = rt->WorldBounds();
    EXPECT_FLOAT_EQ(bounds.width, 100);
    EXPECT_FLOAT_EQ(bounds.height, 40);
    // The box spans x 400 to 500 and y 460 to 500, so the second point misses it by 10 on the
    // left.
    EXPECT_TRUE(rt->ContainsWorldPoint({450, 480}));
    EXPECT_FALSE(rt->ContainsWorldPoint({390, 480}));

    parent->SetLocalEulerAngles({0, 0, 90});  // a quarter turn about the parent's centre
    rt->GetWorldCorners(c);
    // Scaled, the corner is (400, 300) from the parent's centre; a quarter turn makes that (-300,
    // 400), and the parent's place is added last. The corners were already read before the turn,
    // so a stale world matrix would show here.
    ExpectNear(c[2], {100 - 300, 200 + 400}, 1e-2f);
}

// The child is 300 x 200 at first. The grandchild hangs on its right edge, 20 wide and as high as
// the child, with its pivot at x = 150.
TEST_F(RectLayout, ParentSizeChangesReachStretchedDescendants) {
    RectTransform* child = Child("child");
    child->StretchToParent();
    child->SetSizeDelta({-100, -100});
    RectTransform* grandChild = Child("grandChild", child);
    grandChild->SetAnchors({1, 0}, {1, 1});
    grandChild->SetPivot({1, 0.5f});
    grandChild->SetSizeDelta({20, 0});
    EXPECT_FLOAT_EQ(grandChild->rect().height, 200);
    ExpectNear(grandChild->LocalPosition(), {150, 0});

    // Both levels have been laid out by now, so the new size must pass through the child to reach
    // the grandchild: 600 - 100 = 500 wide puts the right edge at 250, and 500 - 100 = 400 is the
    // new height.
    parent->SetSizeDelta({600, 500});
    EXPECT_FLOAT_EQ(child->rect().width, 500);
    EXPECT_FLOAT_EQ(grandChild->rect().height, 400);
    ExpectNear(grandChild->LocalPosition(), {250, 0});
    Vector2 c[4];
    grandChild->GetWorldCorners(c);
    ExpectNear(c[2], {250, 200});
}

TEST_F(RectLayout, NothingIsWorkedOutAgainWhileNothingChanges) {
    RectTransform* a = Child("a");
    RectTransform* b = Child("b");
    a->StretchToParent();
    b->StretchToParent();
    a->rect();
    b->rect();
    // Taken after the first reads, so the layout caused by the setup is not counted against the
    // loop below.
    const auto countA = a->LayoutCount(), countB = b->LayoutCount();
    for (int i = 0; i < 10; ++i) {
        a->rect();
        a->LocalToWorldMatrix();
        b->Size();
    }
    EXPECT_EQ(a->LayoutCount(), countA);
    EXPECT_EQ(b->LayoutCount(), countB);

    b->SetSizeDelta({-10, -10});  // a sibling's change leaves a alone
    a->rect();
    // Both are read before the counts are compared, so a layout put off until someone asks for it
    // is counted as well.
    b->rect();
    EXPECT_EQ(a->LayoutCount(), countA);
    EXPECT_EQ(b->LayoutCount(), countB + 1);

    parent->SetSizeDelta({410, 300});  // the parent's size reaches both
    a->rect();
    b->rect();
    EXPECT_EQ(a->LayoutCount(), countA + 1);
    // One for its own size change and one for the parent's.
    EXPECT_EQ(b->LayoutCount(), countB + 2);
}

// A local position counts from the parent's pivot, an anchored one from the anchor point, so x = 5
// becomes 5 + 200 = 205 and y = 0 becomes 150. Depth has no anchored counterpart and must survive
// as it is.
TEST_F(RectLayout, SettingTheLocalPositionMovesTheAnchoredPosition) {
    RectTransform* rt = Child("moved");
    rt->SetAnchors({0, 0}, {0, 0});  // anchor point at the parent's lower-left (-200, -150)
    rt->SetSizeDelta({10, 10});
    rt->SetLocalPosition({5, 0, 3});
    ExpectNear(rt->AnchoredPosition(), {205, 150});
    EXPECT_FLOAT_EQ(rt->LocalPosition().z, 3);
    rt->SetAnchoredPosition({1, 2});  // the later write wins
    // Back the other way: -200 + 1 and -150 + 2.
    ExpectNear(rt->LocalPosition(), {-199, -148});
}

// The anchored values stay and the local position follows from the new parent: 5 inside the
// upper-right corner is 200 - 5 = 195 under the first and 50 - 5 = 45 under the second, which is
// 100 x 100.
TEST_F(RectLayout, ReparentingKeepsTheLayoutValues) {
    GameObject* otherObject = GameObject::Create("other", nullptr, std::make_unique<RectTransform>());
    auto* other = static_cast<RectTransform*>(otherObject->transform());
    other->SetSizeDelta({100, 100});
    RectTransform* rt = Child("moving");
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetAnchoredPosition({-5, -5});
    rt->SetSizeDelta({10, 10});
    ExpectNear(rt->LocalPosition(), {195, 145});
    rt->SetParent(other, false);
    ExpectNear(rt->AnchoredPosition(), {-5, -5});
    ExpectNear(rt->LocalPosition(), {45, 45});
}

// --- the canvas and its scaler ---

struct ScreenCase {
    const char* name;
    int width, height;
    // The screen's width and height are each divided by this to give the two ratios the scale is
    // made from.
    Vector2 reference;
    // 0 takes the width ratio, 1 the height ratio; values between blend the two.
    float match;
    float scale;
};

// The tests write new sizes straight to Screen; the base fixture puts the earlier ones back when
// it is destroyed.
class CanvasScaling : public UiTest::CanvasFixture {};

// In the halfway case the ratios are 1080 / 800 = 1.35 and 1920 / 1920 = 1. Their geometric middle
// is about 1.162, while a plain average would be 1.175 and fail the tolerance.
TEST_F(CanvasScaling, ScaleFollowsTheScreenAndTheMatchSetting) {
    const ScreenCase cases[] = {
        {"9:16, height decides", 720, 1280, {800, 1920}, 1, 1280.0f / 1920.0f},
        {"tall phone with the taller reference", 1080, 2400, {800, 2272}, 1, 2400.0f / 2272.0f},
        {"width decides", 1080, 1920, {800, 1920}, 0, 1.35f},
        {"halfway, geometric", 1080, 1920, {800, 1920}, 0.5f, std::sqrt(1.35f * 1.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::width = c.width;
        Screen::height = c.height;
        scaler->referenceResolution = c.reference;
        scaler->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
        // The canvas is measured in units, so size times scale must give the screen back: 720 x
        // 1280 at 2/3 is 1080 x 1920 units.
        const Vector2 size = CanvasRect()->Size();
        EXPECT_NEAR(size.x * c.scale, static_cast<float>(c.width), 1e-2f);
        EXPECT_NEAR(size.y * c.scale, static_cast<float>(c.height), 1e-2f);
        const Rect onScreen = CanvasRect()->WorldBounds();
        EXPECT_NEAR(onScreen.x, 0, 1e-2f);
        EXPECT_NEAR(onScreen.y, 0, 1e-2f);
    }
    // The screen and reference of the last case are still set; in this mode they no longer count
    // and the given factor is used as it is.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
}

// Margins are in canvas units and so grow with the scale. At 720 x 1280 the scale is 2/3, and the
// 10-unit margin puts the upper-right corner about 6.7 pixels in from both edges.
TEST_F(CanvasScaling, AnchoredElementsStayAtTheScreenEdgesOnAnyScreen) {
    RectTransform* topRight = MakeRect("topRight", CanvasRect(), {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1, 1});
    RectTransform* bottomBar = MakeRect("bottomBar", CanvasRect(), {0, 0}, {1, 0}, {0, 20}, {-40, 80}, {0.5f, 0});
    // The rectangles are built once, before the loop, so each new screen size has to reach
    // elements that already exist.
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 2400}, std::pair{1440, 2560}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::width = w;
        Screen::height = h;
        const float s = canvas->ScaleFactor();
        Vector2 c[4];
        topRight->GetWorldCorners(c);
        ExpectNear(c[2], {w - 10 * s, h - 10 * s}, 1e-2f);
        ExpectNear(c[0], {w - 110 * s, h - 60 * s}, 1e-2f);
        bottomBar->GetWorldCorners(c);
        // A size delta of -40 across a stretched width with a centred pivot leaves 20 units on
        // each side; the bar rises from 20 to 20 + 80 = 100.
        ExpectNear(c[0], {20 * s, 20 * s}, 1e-2f);
        ExpectNear(c[2], {w - 20 * s, 100 * s}, 1e-2f);
    }
}

}  // namespace

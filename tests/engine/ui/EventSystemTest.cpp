// Touches through the event system: the top-most element takes a touch, a click needs
// press and release on the same button, touches over UI are reported as such, and
// canvas order, canvas groups, masks and inactive elements decide who is hit.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// The tests build elements on the fixture's canvas, send touches to it, then read click counters
// and the event system's own answers. Elements are placed in canvas units from the canvas centre,
// touches in screen pixels with y up; at 2/3 pixel per unit the centre is {360, 640}, and an
// element at y = 300 is touched at y = 840. A counter is never reset within a test, so the
// expected values are running totals, and an unchanged total shows that a touch did not get
// through.
class EventSystemTest : public UiTest::CanvasFixture {};

TEST_F(EventSystemTest, TheCanvasMakesOneEventSystemForItsScene) {
    ASSERT_NE(EventSystem::current(), nullptr);
    EXPECT_EQ(EventSystem::current()->gameObject()->GetScene(), &scene);
    // A second root canvas in the same scene has to find the event system already there; a second
    // one would show in the count below.
    GameObject* second = GameObject::Create("Second", nullptr, std::make_unique<RectTransform>());
    second->AddComponent<Canvas>();
    EXPECT_EQ(scene.FindObjectsOfType<EventSystem>().size(), 1u);
}

TEST_F(EventSystemTest, ATapOnAButtonOverAnotherClicksOnlyTheTopOne) {
    int below = 0, above = 0;
    Button* lower = MakeButton("lower", CanvasRect(), {0, 0}, {400, 200}, &below);
    Button* upper = MakeButton("upper", CanvasRect(), {50, 0}, {200, 100}, &above);  // later sibling: drawn on top
    const Vector2 overlap = ScreenOf(static_cast<RectTransform*>(upper->transform()));
    Tap(overlap);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);

    // Where only the lower one is, it gets the click.
    Vector2 corners[4];
    // The corners serve directly as touch positions. The lower button starts at about (227, 573)
    // and the upper one at about (327, 607), so ten pixels in from the first corner touches the
    // lower button alone.
    static_cast<RectTransform*>(lower->transform())->GetWorldCorners(corners);
    Tap(corners[0] + Vector2{10, 10});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);

    // Bringing the lower one to the front turns the order round.
    lower->transform()->SetAsLastSibling();
    Tap(overlap);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 2);
}

// The two queries differ once a finger moves: IsTouchOverUI goes by where the touch began and
// lasts until the frame after its release, while IsPointerOverGameObject goes by where the finger
// is now. The button covers 260 to 460 pixels across, so {5, 5} is well clear of it.
TEST_F(EventSystemTest, ATouchOverUiIsReportedAndOneBesideItIsNot) {
    MakeButton("button", CanvasRect(), {0, 0}, {300, 300}, nullptr);
    const Vector2 centre{360, 640}, corner{5, 5};

    Press(centre, 1);
    EXPECT_TRUE(EventSystem::IsTouchOverUI(1));
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(1));
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    MoveTo(corner, 1);  // dragged off: no longer over it, but it began there
    EXPECT_TRUE(EventSystem::IsTouchOverUI(1));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(1));
    Release(corner, 1);
    EXPECT_TRUE(EventSystem::IsTouchOverUI(1));  // still known in the frame it ends
    Idle();
    EXPECT_FALSE(EventSystem::IsTouchOverUI(1));

    // A touch that begins beside the UI, under a new finger number, so nothing remembered about
    // finger 1 can answer for it.
    Press(corner, 2);
    EXPECT_FALSE(EventSystem::IsTouchOverUI(2));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(2));
    Release(corner, 2);
}

TEST_F(EventSystemTest, AGraphicThatIsNoRaycastTargetLetsTouchesThrough) {
    int clicks = 0;
    MakeButton("button", CanvasRect(), {0, 0}, {300, 300}, &clicks);
    Image* overlay = Panel("overlay", CanvasRect(), {0, 0}, {600, 600});
    overlay->raycastTarget = false;
    auto* label = overlay->gameObject()->AddComponent<Text>();  // labels are not targets either
    label->SetText("over the button");
    Tap({360, 640});
    EXPECT_EQ(clicks, 1);

    // The click total stays at 1: an element that takes the touch stops it even when it has no use
    // for it, and the button underneath is not tried.
    overlay->raycastTarget = true;  // now the overlay blocks, and it is no button
    Press({360, 640}, 3);
    EXPECT_TRUE(EventSystem::IsTouchOverUI(3));
    Release({360, 640}, 3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    int left = 0, right = 0;
    MakeButton("left", CanvasRect(), {-300, 0}, {200, 200}, &left);
    Button* r = MakeButton("right", CanvasRect(), {300, 0}, {200, 200}, &right);
    const Vector2 leftAt{360 - 200, 640}, rightAt{360 + 200, 640};  // 300 units at 2/3 pixel per unit
    Press(leftAt);
    MoveTo(rightAt);
    Release(rightAt);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    EXPECT_FALSE(r->IsPressed());

    // This second press also shows that the abandoned one left nothing behind that would swallow a
    // click. The button reaches 67 pixels either side of its centre, so a move of 4 stays well
    // inside.
    Press(leftAt);
    MoveTo(leftAt + Vector2{4, 0});  // small moves inside the button are still a tap
    Release(leftAt + Vector2{4, 0});
    EXPECT_EQ(left, 1);
}

TEST_F(EventSystemTest, PressedLookLastsWhileHeld) {
    Button* button = MakeButton("button", CanvasRect(), {0, 0}, {300, 300}, nullptr);
    auto* image = button->GetComponent<Image>();
    Press({360, 640});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(image->StateTint(), button->pressedColor);
    Release({360, 640});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(image->StateTint(), button->normalColor);

    // In this mode the press shows in the local scale instead of the tint, and the release must
    // bring it back to exactly 1, or repeated presses would leave the button at the wrong size.
    button->transition = Button::Transition::Scale;
    Press({360, 640});
    EXPECT_NEAR(button->transform()->LocalScale().x, button->pressedScale, 1e-5f);
    Release({360, 640});
    EXPECT_NEAR(button->transform()->LocalScale().x, 1, 1e-5f);
}

TEST_F(EventSystemTest, NonInteractableButtonsBlockButDoNotClick) {
    int below = 0, above = 0;
    MakeButton("below", CanvasRect(), {0, 0}, {300, 300}, &below);
    Button* top = MakeButton("top", CanvasRect(), {0, 0}, {300, 300}, &above);
    top->SetInteractable(false);
    Tap({360, 640});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(top->GetComponent<Image>()->StateTint(), top->disabledColor);

    // The button itself is switched on again first, so that only the group can be what holds back
    // the next click.
    top->SetInteractable(true);
    auto* group = top->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap({360, 640});
    EXPECT_EQ(above, 0);
    group->interactable = true;
    Tap({360, 640});
    EXPECT_EQ(above, 1);

    // The final total of 1 for the lower button also proves that none of the earlier taps reached
    // it while the upper one was blocked.
    group->blocksRaycasts = false;  // the group lets touches through to what is below
    Tap({360, 640});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);
}

TEST_F(EventSystemTest, InactiveAndDisabledElementsGetNoTouches) {
    int below = 0, above = 0;
    MakeButton("below", CanvasRect(), {0, 0}, {300, 300}, &below);
    Button* top = MakeButton("top", CanvasRect(), {0, 0}, {300, 300}, &above);
    top->gameObject()->SetActive(false);
    Tap({360, 640});
    EXPECT_EQ(below, 1);
    top->gameObject()->SetActive(true);
    // The object and its Button stay active here; without an enabled graphic there is nothing for
    // a touch to hit, so it falls through to the button below.
    top->GetComponent<Image>()->SetEnabled(false);
    Tap({360, 640});
    EXPECT_EQ(below, 2);
    EXPECT_EQ(above, 0);
}

TEST_F(EventSystemTest, AHigherCanvasTakesTouchesFirst) {
    int onMain = 0, onOverlay = 0;
    MakeButton("main", CanvasRect(), {0, 0}, {300, 300}, &onMain);
    GameObject* overlayObject = GameObject::Create("Overlay", nullptr, std::make_unique<RectTransform>());
    overlayObject->AddComponent<CanvasScaler>();
    auto* overlay = overlayObject->AddComponent<Canvas>();
    MakeButton("popup", overlay->rectTransform(), {0, 0}, {300, 300}, &onOverlay);
    // Both buttons lie at the centre, so the sorting order alone decides. The overlay was made
    // later, yet -1 puts it under the main canvas.
    overlay->SetSortingOrder(-1);  // below the main canvas
    Tap({360, 640});
    EXPECT_EQ(onMain, 1);
    overlay->SetSortingOrder(10);
    Tap({360, 640});
    EXPECT_EQ(onOverlay, 1);
    EXPECT_EQ(onMain, 1);
    overlayObject->SetActive(false);
    Tap({360, 640});
    EXPECT_EQ(onMain, 2);
}

// The viewport ends at 740 pixels and the second button spans about 807 to 873, wholly outside it.
// Both buttons share one counter, so a stray click on either would show.
TEST_F(EventSystemTest, AMaskHidesItsChildrenFromTouchesOutsideIt) {
    RectTransform* viewport = MakeRect("viewport", CanvasRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    viewport->gameObject()->AddComponent<Mask>();
    int clicks = 0;
    MakeButton("inside", viewport, {0, 0}, {100, 100}, &clicks);
    MakeButton("sticking out", viewport, {0, 300}, {100, 100}, &clicks);  // above the viewport
    Tap({360, 640});
    EXPECT_EQ(clicks, 1);
    Press({360, 640 + 200});  // where the second button is drawn, outside the mask
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(0));
    Release({360, 640 + 200});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, DraggingInAScrollViewLetsGoOfTheButtonItStartedOn) {
    RectTransform* view = MakeRect("view", CanvasRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<Mask>();
    RectTransform* content = MakeRect("content", view, {0, 1}, {1, 1}, {0, 0}, {0, 1200}, {0.5f, 1});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    // With inertia the content could glide on after the release, and the exact distance checked
    // below would not hold.
    scroll->inertia = false;
    int clicks = 0;
    Button* cell = MakeButton("cell", content, {0, 0}, {200, 200}, &clicks);
    static_cast<RectTransform*>(cell->transform())->SetAnchors({0.5f, 1}, {0.5f, 1});
    // Measured from the top of the content, this puts the button's centre 150 units below the
    // view's upper edge, at 740 pixels. The drag takes it to 800, still inside the view's mask, so
    // it can be tapped again afterwards.
    static_cast<RectTransform*>(cell->transform())->SetAnchoredPosition({0, -150});
    const Vector2 at = ScreenOf(static_cast<RectTransform*>(cell->transform()));

    // The button travels with the finger, so the release still lands on it; the click is dropped
    // because the scroll view took the touch over, not because the finger left the button.
    Drag(at, at + Vector2{0, 60});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(cell->IsPressed());
    // 60 pixels are 90 canvas units: the content moved up by that much, following the finger.
    EXPECT_NEAR(content->AnchoredPosition().y, 90, 0.5f);

    const Vector2 now = ScreenOf(static_cast<RectTransform*>(cell->transform()));
    Tap(now);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ATapElsewhereTakesTheFocusAway) {
    struct Focusable : Component, IPointerHandler {
        bool HandlesPress() const override { return true; }
        void OnPointerClick(const PointerEventData&) override { EventSystem::current()->SetSelected(this); }
        void OnDeselect() override { ++deselected; }
        int deselected = 0;
    };
    Image* field = Panel("field", CanvasRect(), {0, 300}, {300, 100});
    auto* focusable = field->gameObject()->AddComponent<Focusable>();
    MakeButton("button", CanvasRect(), {0, -300}, {300, 100}, nullptr);
    Tap({360, 640 + 200});
    EXPECT_EQ(EventSystem::current()->Selected(), focusable);
    Tap({360, 640 + 200});  // tapping it again keeps it
    EXPECT_EQ(focusable->deselected, 0);
    // The button does not take the focus itself, so the selection ends up empty, and the old
    // holder is told exactly once.
    Tap({360, 640 - 200});
    EXPECT_EQ(EventSystem::current()->Selected(), nullptr);
    EXPECT_EQ(focusable->deselected, 1);
}

}  // namespace

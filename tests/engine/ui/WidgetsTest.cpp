// The widgets: sliders, input fields, scroll views and the recycling list, fed through
// real touches and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/Template.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/ErrorLines.h"

using namespace Engine;
using UiTest::ExpectNear;

namespace {

// Each test builds its widgets under the fixture's canvas, feeds touches and keys in through the
// input layer, steps frames and then reads back the state the widgets reached. Touches are given
// in screen pixels with y growing upwards, rects in canvas units, and 1.5 units make a pixel: a
// field centred 200 units above the middle is tapped at 640 + 133. The fixtures further down build
// on one another: the scroll view is a base for the recycling list, so the same drags drive both.
class Widgets : public UiTest::CanvasFixture {};

// The bar is 600 units wide and the fill area spans it, so the fill's width is the value times
// 600: 0.25 gives 150. The handle follows through its anchors instead of a size.
TEST_F(Widgets, ASliderHoldsItsValueInRangeAndMovesItsFill) {
    RectTransform* bar = MakeRect("bar", CanvasRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 60});
    bar->gameObject()->AddComponent<Image>();
    RectTransform* area = MakeRect("Fill Area", bar, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform* fill = MakeRect("Fill", area, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform* handle = MakeRect("Handle", bar, {0, 0}, {0, 1}, {0, 0}, {40, 0});
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(fill->rect().width, 150);
    ExpectNear(handle->AnchorMin(), {0.25f, 0});
    // Values outside 0 to 1 are clamped before they are stored, and listeners hear the clamped
    // value: 3 is heard as 1 and -1 as 0.
    slider->SetValue(3);
    EXPECT_FLOAT_EQ(slider->Value(), 1);
    slider->SetValue(-1);
    EXPECT_FLOAT_EQ(slider->Value(), 0);
    EXPECT_FLOAT_EQ(fill->rect().width, 0);
    slider->SetValueWithoutNotify(0.5f);
    // Three entries for four changes, because SetValueWithoutNotify moved the value to 0.5 without
    // calling the listener.
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1, 0}));

    // A touch at three quarters of the bar's width sets 0.75; dragging follows.
    Vector2 c[4];
    // The corners run from bottom left over top left to top right, so c[0] and c[1] give the
    // middle height and c[0] and c[2] the left and right ends.
    bar->GetWorldCorners(c);
    const float y = (c[0].y + c[1].y) / 2;
    Press({Lerp(c[0].x, c[2].x, 0.75f), y});
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-3f);
    MoveTo({Lerp(c[0].x, c[2].x, 0.2f), y});
    EXPECT_NEAR(slider->Value(), 0.2f, 1e-3f);
    Release({Lerp(c[0].x, c[2].x, 0.2f), y});

    slider->interactable = false;  // the ink bar of the play view only shows
    Tap({Lerp(c[0].x, c[2].x, 0.9f), y});
    EXPECT_NEAR(slider->Value(), 0.2f, 1e-3f);
}

TEST_F(Widgets, AnInputFieldTakesTypedTextUntilItsLimitAndEndsOnReturn) {
    Image* box = Panel("field", CanvasRect(), {0, 200}, {600, 100});
    RectTransform* textRect = MakeRect("Text", box->transform(), {0, 0}, {1, 1}, {0, 0}, {-20, 0});
    auto* label = textRect->gameObject()->AddComponent<Text>();
    RectTransform* hintRect = MakeRect("Placeholder", box->transform(), {0, 0}, {1, 1}, {0, 0}, {-20, 0});
    auto* hint = hintRect->gameObject()->AddComponent<Text>();
    hint->SetText("Your e-mail");
    auto* field = box->gameObject()->AddComponent<InputField>();
    field->textComponent = label;
    field->placeholder = hint;
    field->characterLimit = 6;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    // A frame has to pass before the placeholder is checked, so that the field can update it for
    // the still empty text.
    Idle();
    EXPECT_TRUE(hint->Enabled());

    Tap({360, 640 + 133});
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(Input::IsTextInputActive());
    // Each simulated event is put between BeginFrame and Frame, so that it belongs to exactly one
    // frame.
    Input::BeginFrame();
    Input::SimulateText("Zoë");
    Frame();
    EXPECT_EQ(field->text(), "Zoë");
    EXPECT_EQ(label->text(), "Zoë");
    EXPECT_FALSE(hint->Enabled());
    Input::BeginFrame();
    // Press and release go into separate frames, and the pair removes one character, not one per
    // frame.
    Input::SimulateKey(KeyCode::Backspace, true);
    Frame();
    Input::BeginFrame();
    Input::SimulateKey(KeyCode::Backspace, false);
    Frame();
    EXPECT_EQ(field->text(), "Zo");  // the whole ë went, not half of it
    Input::BeginFrame();
    // The field already holds "Zo", so four of the six places are left and "élan" fills them. The
    // limit counts characters, not bytes: "Zoélan" is seven bytes in UTF-8.
    Input::SimulateText("\t\x01" "élan vital");
    Frame();
    EXPECT_EQ(field->text(), "Zoélan");  // control characters dropped, cut at six characters
    // Typing and deleting do not count as ending the edit; the listener is called when Return
    // takes the focus away.
    EXPECT_TRUE(ended.empty());
    Input::BeginFrame();
    Input::SimulateKey(KeyCode::Return, true);
    Frame();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(Input::IsTextInputActive());
    EXPECT_EQ(ended, (std::vector<std::string>{"Zoélan"}));
}

// This field has neither a text component nor a placeholder and must still take and lose the
// focus. The edit end is reported even though nothing was typed.
TEST_F(Widgets, ATapElsewhereEndsTheEditAndKeyboardHeightIsZeroOnTheDesktop) {
    Image* box = Panel("field", CanvasRect(), {0, 200}, {600, 100});
    auto* field = box->gameObject()->AddComponent<InputField>();
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    Tap({360, 640 + 133});
    ASSERT_TRUE(field->IsFocused());
    EXPECT_FLOAT_EQ(field->KeyboardHeightInCanvas(), 0);
    Tap({360, 100});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended.size(), 1u);
}

// The desktop's stand-in for the phone keyboard: while the field has the focus the bottom
// 40 % of the screen is the keyboard, the field's offset target rises above it, and
// taps on the keys neither reach the button beneath nor end the edit.
TEST_F(Widgets, TheStandInKeyboardRaisesTheFieldsTargetAndKeepsItsTouches) {
    Input::SetScreenKeyboard(true);
    Image* box = Panel("field", CanvasRect(), {0, 200}, {600, 100});
    auto* field = box->gameObject()->AddComponent<InputField>();
    Image* form = Panel("form", CanvasRect(), {0, -300}, {600, 200});
    field->keyboardOffsetTarget = form->rectTransform();
    Image* beneath = Panel("beneath", CanvasRect(), {0, -800}, {600, 200});
    auto* button = beneath->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The button's centre lies 800 units below the middle, which is 533 pixels, so the tap lands
    // at y 107. The same point is tapped again once the keyboard covers it.
    Tap({360, 640 - 533});
    ASSERT_EQ(clicks, 1) << "no keyboard yet: the button takes the tap";

    Tap({360, 640 + 133});
    ASSERT_TRUE(field->IsFocused());
    EXPECT_FLOAT_EQ(Input::KeyboardHeight(), 1280 * Input::ScreenKeyboardShare);
    // 40 % of 1280 pixels is 512 pixels, and 512 times 1.5 is 768 canvas units. The form is raised
    // by that full height, from -300 to 468.
    EXPECT_NEAR(field->KeyboardHeightInCanvas(), 768, 0.5f);
    EXPECT_NEAR(form->rectTransform()->AnchoredPosition().y, -300 + 768, 0.5f);
    Tap({360, 640 - 533});
    EXPECT_EQ(clicks, 1) << "the keys took the tap";
    EXPECT_TRUE(field->IsFocused());
    // This point is above both the keyboard, which ends at y 512, and the field at about 773, so
    // the tap counts as one elsewhere: the edit ends and the form returns to its old place.
    Tap({360, 1200});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FLOAT_EQ(Input::KeyboardHeight(), 0);
    EXPECT_NEAR(form->rectTransform()->AnchoredPosition().y, -300, 0.5f);
}

// A pressed picture: the target image shows it while held and its own picture after.
TEST_F(Widgets, ASpriteSwapButtonShowsItsPressedPictureWhileHeld) {
    Image* face = Panel("button", CanvasRect(), {0, 0}, {300, 120});
    face->SetSprite("Texture/UI/Button");
    // The sprite is kept from before the press, so that the check after the release compares with
    // the very picture the button started with.
    const auto normal = face->sprite;
    auto* button = face->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Setting a pressed sprite also switches the button's transition to SpriteSwap; the test never
    // sets it itself.
    button->SetPressedSprite(Sprite::Load("Texture/UI/Circle"));
    EXPECT_EQ(button->transition, Button::Transition::SpriteSwap);
    Press({360, 640});
    EXPECT_EQ(face->sprite, Sprite::Load("Texture/UI/Circle"));
    EXPECT_EQ(face->StateTint(), Color::White()) << "no tint on top of the picture";
    Release({360, 640});
    Idle();
    EXPECT_EQ(face->sprite, normal);
    EXPECT_EQ(clicks, 1);
}

// A scroll view of 600 x 600 units whose content is 1800 tall.
class Scrolling : public Widgets {
protected:
    Scrolling() {
        view = MakeRect("view", CanvasRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<Mask>();
        // The content hangs from the view's top edge by anchors and pivot, and its width follows
        // the view. Its anchored y is therefore the distance scrolled: 0 at the top, and 1800 -
        // 600 = 1200 at the bottom.
        content = MakeRect("content", view, {0, 1}, {1, 1}, {0, 0}, {0, 1800}, {0.5f, 1});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
    }
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
};

// The finger moves 100 pixels, which is 150 units. A negative y means the content hangs below the
// view's top edge.
TEST_F(Scrolling, ContentDraggedPastTheTopSpringsBack) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    Drag({360, 640}, {360, 540});  // pulls the content down past its top edge
    const float pulled = content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -150);  // resisted: less than the 150 units the finger moved
    Idle(60);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.5f);
}

TEST_F(Scrolling, ClampedContentStopsAtTheEdgeAndAFlingGlides) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Drag({360, 640}, {360, 540});
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.01f);

    // The finger covers 200 pixels, or 300 units, so a release position above 300 already includes
    // some of the glide.
    Drag({360, 540}, {360, 740}, 4);  // a quick flick upwards: 300 units, and on it goes
    const float released = content->AnchoredPosition().y;
    EXPECT_GT(released, 300);
    Idle(10);
    EXPECT_GT(content->AnchoredPosition().y, released);  // it keeps going
    Idle(300);
    EXPECT_LE(content->AnchoredPosition().y, 1200 + 0.01f);  // never beyond the bottom edge
    EXPECT_NEAR(scroll->Velocity().y, 0, 1e-3f);

    // The normalized position runs against the anchored y: 1 is the top, where y is 0, and 0 is
    // the bottom, where y is 1200.
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.01f);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->AnchoredPosition().y, 1200, 0.01f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-4f);
}

// A recycling list of rows 100 units tall with 20 between them in the scroll view.
class RecyclingList : public Scrolling {
protected:
    RecyclingList() {
        list = view->gameObject()->AddComponent<LoopListView>();
        // With rows 100 tall the padding gives a pitch of 120 units, so row n starts n * 120 below
        // the content's top.
        list->itemPadding = 20;
        list->AddItemPrefab("ItemPrefab1", Template::FromText("row", R"({
            "name": "row", "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 100]},
            "components": [{"type": "Image"}],
            "children": [{"name": "lbl", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]
        })"));
        // Without inertia the list rests where a drag leaves it, so the rows expected after a drag
        // can be named exactly.
        scroll->inertia = false;
    }
    // The provider hands out a row for each index the list asks for. The IsInitHandlerCalled flag
    // stays with a row object when it is reused, so `initialised` counts distinct objects while
    // `provided` counts requests. The label is written on each request, since a reused row still
    // carries the text of its former index.
    void Init(int count) {
        list->InitListView(count, [this](LoopListView& l, int index) -> LoopListViewItem* {
            if (index < 0) return nullptr;
            LoopListViewItem* row = l.NewListViewItem("ItemPrefab1");
            if (!row->IsInitHandlerCalled) {
                row->IsInitHandlerCalled = true;
                ++initialised;
            }
            ++provided;
            row->gameObject()->GetComponentInChildren<Text>()->SetText("row " + std::to_string(index));
            return row;
        });
    }
    // Walks the shown rows by their place on screen and returns the item index of each, so the
    // result also checks their order.
    std::vector<int> ShownIndices() const {
        std::vector<int> indices;
        for (int i = 0; i < list->ShownItemCount(); ++i) indices.push_back(list->GetShownItemByIndex(i)->ItemIndex());
        return indices;
    }
    LoopListView* list = nullptr;
    int initialised = 0;
    int provided = 0;
};

TEST_F(RecyclingList, OnlyTheRowsInTheViewportExist) {
    Init(30);
    // Rows 0 to 4 start at 0 to 480; row 5 would start at 600, exactly on the lower edge, and is
    // not made.
    EXPECT_EQ(ShownIndices(), (std::vector<int>{0, 1, 2, 3, 4}));  // 600 tall, a row every 120
    EXPECT_EQ(list->CreatedItemCount(), 5);
    // The padding lies only between rows, hence 29 gaps for 30 rows and a height of 3580.
    EXPECT_FLOAT_EQ(content->rect().height, 30 * 100 + 29 * 20);
    const auto* third = static_cast<RectTransform*>(list->GetShownItemByItemIndex(2)->transform());
    ExpectNear(third->AnchoredPosition(), {0, -240});
    EXPECT_EQ(list->GetShownItemByItemIndex(2)->gameObject()->GetComponentInChildren<Text>()->text(), "row 2");
}

TEST_F(RecyclingList, ScrollingReusesRowsInsteadOfMakingNewOnes) {
    Init(30);
    const int start = list->CreatedItemCount();
    list->MovePanelToItemIndex(10);
    Idle();
    EXPECT_EQ(ShownIndices(), (std::vector<int>{10, 11, 12, 13, 14}));
    // The view now spans 2940 to 3540. Row 24 reaches down to 2980 and row 29 starts at 3480, so
    // both are partly visible.
    list->MovePanelToItemIndex(24, 60);  // half-way into row 24: six rows touch the view
    Idle();
    EXPECT_EQ(ShownIndices(), (std::vector<int>{24, 25, 26, 27, 28, 29}));
    for (int i = 0; i < 40; ++i) {
        list->MovePanelToItemIndex(i % 26, 7.5f * i);
        Idle();
    }
    // One row above the first five is the most a 600 unit view can need: six rows at a pitch of
    // 120 can touch it, seven cannot.
    EXPECT_LE(list->CreatedItemCount(), start + 1);
    EXPECT_EQ(initialised, list->CreatedItemCount());  // each row object set up once

    // Dragging scrolls the same way.
    list->MovePanelToItemIndex(0);
    Idle();
    Drag({360, 540}, {360, 740});  // 200 pixels are 300 units: rows 2 to 7 now
    EXPECT_EQ(ShownIndices().front(), 2);
    EXPECT_LE(list->CreatedItemCount(), start + 1);
}

TEST_F(RecyclingList, RefreshAsksAgainForEveryRowOnScreenOnly) {
    Init(30);
    // Filling the list already asked for five rows, so the count is reset to measure the refresh
    // alone.
    provided = 0;
    list->RefreshAllShownItem();
    EXPECT_EQ(provided, 5);
    EXPECT_EQ(ShownIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list->CreatedItemCount(), 5);
    provided = 0;
    Idle(10);  // nothing moved: nothing asked
    EXPECT_EQ(provided, 0);
}

TEST_F(RecyclingList, FewerRowsThanTheViewAndAChangedCount) {
    Init(2);
    EXPECT_EQ(ShownIndices(), (std::vector<int>{0, 1}));
    list->SetListItemCount(0);
    EXPECT_TRUE(ShownIndices().empty());
    // No frame is stepped between the changes: SetListItemCount lays the rows out at once. The two
    // rows from the start are used again, so five objects are enough in total.
    list->SetListItemCount(7);
    EXPECT_EQ(ShownIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list->CreatedItemCount(), 5);
}

TEST_F(RecyclingList, AnUnknownTemplateNameGivesNoRow) {
    // The catcher has to exist before InitListView, because the provider runs, and the error is
    // logged, inside that call.
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLine("LoopListView 'view': no item template \"ItemPrefab9\"");
    list->InitListView(3, [](LoopListView& l, int) { return l.NewListViewItem("ItemPrefab9"); });
    // The provider passes on what NewListViewItem gave it, and the list must end up empty although
    // its count is 3.
    EXPECT_EQ(list->ShownItemCount(), 0);
    EXPECT_TRUE(log.Contains("no item template \"ItemPrefab9\""));
}

}  // namespace

// The UI demo on a headless display at two phone sizes: the sample view fills the
// canvas, its parts keep to their anchors, its text is drawn, its button and cells
// answer taps, and its list recycles rows while scrolling. Set INKBLOOM_UI_SHOTS to a
// folder to keep the screenshots.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/input/Input.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/GameApp.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/SampleCell.h"
#include "game/ui/SampleView.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiDemo.h"
#include "support/SceneFixture.h"

using namespace Engine;
using namespace Game;

namespace {

// Width and height in pixels; also the source of the test name suffix and the screenshot file
// name.
struct ScreenSize {
    int width, height;
};

// Each test runs once per ScreenSize. SetUp builds the demo and finds its view, then the tests
// read element bounds in screen pixels with y up, and feed the same coordinates to the taps and
// pixel counts.
class UiDemo : public TestSupport::SceneFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    // The old resource root is saved in the initializer list, before the body replaces it, so the
    // destructor can put it back for later tests. The template cache is cleared after the switch,
    // so this test starts without templates cached earlier.
    UiDemo() : savedRoot(Resources::Root()) {
        Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Template::ClearCache();
        Input::Reset();
    }
    // This also runs when SetUp stopped at a failed ASSERT, so frame may still be null here.
    ~UiDemo() override {
        if (frame) SDL_FreeSurface(frame);
        Display::Shutdown();
        Input::Reset();
        Resources::SetRoot(savedRoot);
    }
    void SetUp() override {
        const ScreenSize size = GetParam();
        // A fatal failure anywhere in SetUp makes gtest skip the test body, so the tests can use
        // view without checking it again.
        ASSERT_TRUE(Display::Init(true, size.width, size.height));
        ASSERT_EQ(Screen::width, size.width);
        Input::SetScreenSize(size.width, size.height);
        BuildUiDemo(scene);
        view = MediatorMgr::Instance().GetMediator<SampleView>("SampleView");
        ASSERT_NE(view, nullptr);
        StepFrames(2);
    }
    // Callers dereference the result directly, so the name must match an element in the view.
    RectTransform* Element(const std::string& name) const { return view->FindComponet<RectTransform>(name); }
    void Render(const std::string& shot = "") {
        // The fixture owns one surface at a time. ReadFrame's result overwrites the freed pointer
        // even when it is null, so the destructor never frees the same surface twice.
        if (frame) SDL_FreeSurface(frame);
        RenderPipeline::RenderFrame(scene);
        frame = Display::ReadFrame();
        ASSERT_NE(frame, nullptr);
        // A file is written only when the variable is set and the caller passed a name, for
        // example sample-720x1280.png.
        if (const char* folder = std::getenv("INKBLOOM_UI_SHOTS"); folder && !shot.empty()) {
            std::filesystem::create_directories(folder);
            const ScreenSize size = GetParam();
            Display::SaveScreenshot(std::filesystem::path(folder) /
                                    (shot + "-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png"));
        }
    }
    // Pixels in a screen box (y up) darker than `level` (text-coloured) or of a hue.
    int CountPixels(const Rect& box, bool (*test)(const std::uint8_t*)) const {
        int count = 0;
        // Box edges are cut to whole pixels and the far edge is excluded: y 10.6 with height 5
        // covers rows 10 to 14.
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
                // Parts of the box outside the frame are skipped, so they add nothing to the
                // count.
                if (x < 0 || y < 0 || x >= frame->w || y >= frame->h) continue;
                // Surface rows run top down while y runs up, so in a frame 1280 high y 0 reads row
                // 1279. Rows are stepped by pitch, which can exceed width times 4 because of
                // padding.
                const auto* p = static_cast<const std::uint8_t*>(frame->pixels) + (frame->h - 1 - y) * frame->pitch + x * 4;
                if (test(p)) ++count;
            }
        }
        return count;
    }
    // Each edge may stick out by half a pixel, which absorbs rounding from the canvas scale.
    static bool Inside(const Rect& inner, const Rect& outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.width <= outer.x + outer.width + 0.5f &&
               inner.y + inner.height <= outer.y + outer.height + 0.5f;
    }
    // Input is queued after BeginFrame and before the step, so the scene sees it in that same
    // frame. The queue is a plain function pointer, so lambdas passed here cannot capture and get
    // the position through `at`. Null means a frame without new input.
    void Frame(void (*queue)(Vector2), Vector2 at) {
        Input::BeginFrame();
        if (queue) queue(at);
        StepFrames(1);
    }
    // Press and release go in separate frames, then one frame without input runs before the caller
    // checks the outcome.
    void Tap(Vector2 at) {
        Frame([](Vector2 p) { Input::SimulateMouse(PointerAction::Down, p); }, at);
        Frame([](Vector2 p) { Input::SimulateMouse(PointerAction::Up, p); }, at);
        Frame(nullptr, at);
    }
    static Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

    std::filesystem::path savedRoot;
    SampleView* view = nullptr;
    SDL_Surface* frame = nullptr;
};

TEST_P(UiDemo, TheViewFillsTheCanvasAndItsPartsKeepToTheirAnchors) {
    const ScreenSize size = GetParam();
    const Rect screen{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
    const Canvas* canvas = UIManager::Instance()->root()->GetComponent<Canvas>();
    // Offsets in the layout are canvas units, and s turns them into pixels: at a scale of 0.5, 40
    // units are 20 pixels.
    const float s = canvas->ScaleFactor();
    auto* viewRect = dynamic_cast<RectTransform*>(view->transform());
    EXPECT_EQ(viewRect->WorldBounds(), canvas->rectTransform()->WorldBounds());

    const Rect header = Element("Header")->WorldBounds();
    EXPECT_NEAR(header.y + header.height, screen.height - 40 * s, 0.5f);  // 40 units below the top
    EXPECT_NEAR(header.x, 40 * s, 0.5f);
    EXPECT_NEAR(header.x + header.width, screen.width - 40 * s, 0.5f);
    const Rect footer = Element("lblFooter")->WorldBounds();
    EXPECT_NEAR(footer.y, 50 * s, 0.5f);  // 50 units above the bottom
    const Rect button = Element("btnPlay")->WorldBounds();
    EXPECT_NEAR(button.x + button.width / 2, screen.width / 2, 0.5f);
    EXPECT_NEAR(button.width, 480 * s, 0.5f);
    const Rect list = Element("Scroll View")->WorldBounds();
    EXPECT_NEAR(list.y, 180 * s, 0.5f);
    // The list is stretched between fixed margins, so its height follows the screen. At a scale of
    // 0.5 on a 1280 high screen it would run from 90 to 900.
    EXPECT_NEAR(list.y + list.height, screen.height - 760 * s, 0.5f);
    for (const char* name : {"Header", "btnPlay", "lblInfo", "sldProgress", "Scroll View", "lblFooter"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Inside(Element(name)->WorldBounds(), screen));
    }
    // Top to bottom without overlaps.
    EXPECT_GT(button.y, Element("lblInfo")->WorldBounds().y + Element("lblInfo")->WorldBounds().height - 1);
    // With y up, y is an element's bottom edge and y plus height its top, so the upper element's y
    // must exceed the lower one's top.
    EXPECT_GT(Element("sldProgress")->WorldBounds().y, list.y + list.height);
    EXPECT_GT(list.y, footer.y + footer.height);
}

TEST_P(UiDemo, TextIsDrawnLegiblyWhereItBelongs) {
    // CountPixels reads the stored frame, so this must come first.
    Render("sample");
    // The title: white glyphs on the sky-blue header.
    const Rect title = Element("lblTitle")->WorldBounds();
    const int white = CountPixels(title, [](const std::uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; });
    // The threshold scales with the box: a 400 by 50 title needs more than 800 white pixels.
    EXPECT_GT(white, static_cast<int>(title.width * title.height * 0.04f));
    // The info line and the button label: dark ink on light.
    for (const char* name : {"lblInfo", "lblPlay", "lblSubtitle", "lblFooter"}) {
        SCOPED_TRACE(name);
        const Rect box = Element(name)->WorldBounds();
        // Blue may go higher than red and green, so bluish dark ink still counts.
        const int ink = CountPixels(box, [](const std::uint8_t* p) { return p[0] < 120 && p[1] < 120 && p[2] < 150; });
        EXPECT_GT(ink, 40);
    }
    auto* subtitle = view->FindComponet<Text>("lblSubtitle");
    EXPECT_EQ(subtitle->MissingGlyphs(), 0);
    const float s = UIManager::Instance()->root()->GetComponent<Canvas>()->ScaleFactor();
    // The font size is in canvas units, so it is scaled to pixels first: 32 units at 0.5 just
    // pass.
    EXPECT_GE(subtitle->UsedFontSize() * s, 16);  // big enough to read on the phone
    // The button is gold.
    const Rect button = Element("btnPlay")->WorldBounds();
    const int gold = CountPixels(button, [](const std::uint8_t* p) { return p[0] > 230 && p[1] > 180 && p[1] < 215 && p[2] < 90; });
    // Under a third is enough, since the label and edges take up part of the box.
    EXPECT_GT(gold, static_cast<int>(button.width * button.height * 0.3f));
}

TEST_P(UiDemo, TheButtonAndTheCellsAnswerTaps) {
    auto* slider = view->FindComponet<Slider>("sldProgress");
    // Read before the tap, so the test checks the step of 0.1 and not a fixed starting value.
    const float before = slider->Value();
    Tap(Centre(Element("btnPlay")->WorldBounds()));
    EXPECT_EQ(view->Taps(), 1);
    EXPECT_NEAR(slider->Value(), before + 0.1f, 1e-4f);
    EXPECT_EQ(view->FindComponet<Text>("lblInfo")->text(), "Taps: 1");

    // Rows count from 0 and cells from 1, three to a row, so row 1 holds cells 4 to 6 and cells[2]
    // is number 6.
    LoopListViewItem* row = view->List()->GetShownItemByItemIndex(1);
    ASSERT_NE(row, nullptr);
    const auto cells = row->gameObject()->GetComponentsInChildren<SampleCell>();
    ASSERT_EQ(cells.size(), 3u);
    Tap(Centre(dynamic_cast<RectTransform*>(cells[2]->transform())->WorldBounds()));
    EXPECT_EQ(view->LastTappedCell(), 6);
    EXPECT_EQ(view->FindComponet<Text>("lblInfo")->text(), "Cell 6");
}

TEST_P(UiDemo, TheListShowsThirtyCellsThreeToARowAndReusesItsRows) {
    LoopListView* list = view->List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemTotalCount(), 10);
    const int shownAtTop = list->ShownItemCount();
    EXPECT_GE(shownAtTop, 3);
    EXPECT_LT(shownAtTop, 10);
    // Before any scrolling there are no spare rows: each one created is on screen.
    EXPECT_EQ(list->CreatedItemCount(), shownAtTop);

    // Scroll to the end one drag at a time and back.
    const Rect area = Element("Scroll View")->WorldBounds();
    // Both points stay inside the list, and dragging from low to high pulls the content up towards
    // later rows. One drag covers 60% of the list height.
    const Vector2 low{area.x + area.width / 2, area.y + area.height * 0.2f};
    const Vector2 high{area.x + area.width / 2, area.y + area.height * 0.8f};
    for (int i = 0; i < 6; ++i) {
        Frame([](Vector2 p) { Input::SimulateMouse(PointerAction::Down, p); }, low);
        for (int k = 1; k <= 8; ++k) {
            // The pointer moves in eight equal steps; at k = 4 it is halfway, at 50% of the
            // height.
            Frame([](Vector2 p) { Input::SimulateMouse(PointerAction::Move, p); }, Vector2::Lerp(low, high, k / 8.0f));
        }
        Frame([](Vector2 p) { Input::SimulateMouse(PointerAction::Up, p); }, high);
        // The list gets 60 frames without new input before the next drag or the checks.
        StepFrames(60);
    }
    ASSERT_NE(list->GetShownItemByItemIndex(9), nullptr);  // the last row is on screen
    EXPECT_EQ(list->GetShownItemByItemIndex(0), nullptr);
    const auto lastCells = list->GetShownItemByItemIndex(9)->gameObject()->GetComponentsInChildren<SampleCell>();
    ASSERT_EQ(lastCells.size(), 3u);  // the tenth row holds cells 28 to 30
    // Row 9 starts at cell 9 * 3 + 1 = 28.
    EXPECT_EQ(lastCells[0]->Number(), 28);
    EXPECT_EQ(lastCells[2]->Number(), 30);
    // Ten rows have been available by now, but at most two beyond the first screenful may exist:
    // with 4 at the top, no more than 6.
    EXPECT_LE(list->CreatedItemCount(), shownAtTop + 2);
    Render("sample-scrolled");

    list->MovePanelToItemIndex(0);
    StepFrames(2);
    ASSERT_NE(list->GetShownItemByItemIndex(0), nullptr);
    // Jumping back must reuse existing rows too, so the same limit holds.
    EXPECT_LE(list->CreatedItemCount(), shownAtTop + 2);
}

// The lambda names each case by its size, such as 720x1280. gtest needs these names to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(PhoneScreens, UiDemo, ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 2400}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace

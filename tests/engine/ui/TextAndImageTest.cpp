// Drawing through the canvas on a headless display: images (plain, sliced, filled,
// fitted), texts with accents, a glyph the font lacks, broken UTF-8, wrapping and best
// fit, and the text picture kept until something that shapes it changes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>

#include "UiTestSupport.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "support/ErrorLines.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// A 720 x 1280 headless frame with the canvas on a black screen (no camera).
class UiRender : public UiTest::CanvasFixture {
protected:
    UiRender() { displayOpen = Display::Init(true, 720, 1280); }
    ~UiRender() override {
        if (frame) SDL_FreeSurface(frame);
        Display::Shutdown();
    }
    void SetUp() override { ASSERT_TRUE(displayOpen) << "headless display did not open"; }

    void Render() {
        if (frame) SDL_FreeSurface(frame);
        RenderPipeline::RenderFrame(scene);
        frame = Display::ReadFrame();
        ASSERT_NE(frame, nullptr);
    }
    // Screen pixel, y up.
    Rgba At(int x, int y) const {
        const int row = frame->h - 1 - y;
        const auto* p = static_cast<const std::uint8_t*>(frame->pixels) + row * frame->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels in a screen box (y up) brighter than `level` in every channel.
    int BrightPixels(int x0, int y0, int x1, int y1, int level = 128) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgba c = At(x, y);
                if (c.r > level && c.g > level && c.b > level) ++count;
            }
        }
        return count;
    }
    Text* Label(const std::string& text, Vector2 size, int fontSize = 60) {
        RectTransform* rt = MakeRect("label", CanvasRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        auto* label = rt->gameObject()->AddComponent<Text>();
        label->SetText(text);
        label->fontSize = fontSize;
        label->alignment = TextAnchor::MiddleCenter;
        return label;
    }

    bool displayOpen = false;
    SDL_Surface* frame = nullptr;
};

bool IsColor(const Rgba& c, int r, int g, int b, int tolerance = 3) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

TEST_F(UiRender, AnImageFillsItsRectangleOnScreen) {
    // 300 x 150 units at 2/3 pixel per unit: 200 x 100 pixels around the centre.
    Panel("red", CanvasRect(), {0, 0}, {300, 150}, Color::Red());
    Render();
    EXPECT_TRUE(IsColor(At(360, 640), 255, 0, 0));
    EXPECT_TRUE(IsColor(At(261, 591), 255, 0, 0));
    EXPECT_TRUE(IsColor(At(458, 688), 255, 0, 0));
    EXPECT_TRUE(IsColor(At(255, 640), 0, 0, 0));
    EXPECT_TRUE(IsColor(At(360, 695), 0, 0, 0));
}

TEST_F(UiRender, LaterSiblingsDrawOnTopAndGroupsFade) {
    Panel("red", CanvasRect(), {0, 0}, {300, 300}, Color::Red());
    Image* green = Panel("green", CanvasRect(), {0, 0}, {150, 150}, {0, 1, 0, 1});
    Render();
    EXPECT_TRUE(IsColor(At(360, 640), 0, 255, 0));
    green->transform()->SetAsFirstSibling();
    Render();
    EXPECT_TRUE(IsColor(At(360, 640), 255, 0, 0));
    auto* group = CanvasRect()->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;  // each graphic at half: red over green over black
    Render();
    EXPECT_TRUE(IsColor(At(360, 640), 128, 64, 0, 4));
    EXPECT_TRUE(IsColor(At(360 + 80, 640), 128, 0, 0, 4));
}

TEST_F(UiRender, FilledImagesShowTheirShare) {
    Image* bar = Panel("bar", CanvasRect(), {0, 300}, {300, 60}, Color::White());
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0.25f;  // 200 pixels wide: the left 50 show
    Image* dial = Panel("dial", CanvasRect(), {0, -300}, {300, 300}, Color::White());
    dial->type = Image::Type::Filled;
    dial->fillMethod = Image::FillMethod::Radial360;
    dial->fillOrigin = 2;  // from the top, clockwise: a quarter is the upper-right square
    dial->fillAmount = 0.25f;
    Render();
    EXPECT_TRUE(IsColor(At(270, 840), 255, 255, 255));
    EXPECT_TRUE(IsColor(At(320, 840), 0, 0, 0));
    EXPECT_TRUE(IsColor(At(400, 500), 255, 255, 255));  // upper right of the dial's centre (360, 440)
    EXPECT_TRUE(IsColor(At(320, 500), 0, 0, 0));        // upper left
    EXPECT_TRUE(IsColor(At(400, 380), 0, 0, 0));        // lower right
}

TEST_F(UiRender, SlicedImagesKeepTheirCornersAtAnySize) {
    Image* panel = Panel("panel", CanvasRect(), {0, 0}, {900, 600}, Color::White());
    panel->SetSprite("Texture/UI/RoundedPanel");
    panel->type = Image::Type::Sliced;
    panel->border = {26, 26, 26, 26};
    Render();
    // 600 x 400 pixels from (60, 440): the very corner is rounded off, the middle is full.
    EXPECT_TRUE(IsColor(At(360, 640), 255, 255, 255));
    EXPECT_TRUE(IsColor(At(61, 441), 0, 0, 0, 40));
    EXPECT_TRUE(IsColor(At(61 + 12, 640), 255, 255, 255));  // the straight side, well inside
}

TEST_F(UiRender, AccentedTextRendersReadably) {
    Text* label = Label("Crème brûlée ÀÉÎÕÜ ç", {1000, 200});
    label->color = Color::White();
    Render();
    EXPECT_EQ(label->MissingGlyphs(), 0);
    EXPECT_GT(label->Picture().width, 300);
    // The text sits in the middle band of the screen, white on black.
    EXPECT_GT(BrightPixels(0, 600, 720, 680), 500);
    EXPECT_EQ(BrightPixels(0, 0, 720, 500), 0);
}

TEST_F(UiRender, AGlyphTheFontLacksShowsABoxAndNothingBreaks) {
    // U+E000 is a private-use character no font ships; U+1F9A9 is a flamingo emoji.
    Text* label = Label("a\xEE\x80\x80" "b \xF0\x9F\xA6\xA9", {1000, 200});
    Render();
    EXPECT_EQ(label->MissingGlyphs(), 2);
    EXPECT_GT(BrightPixels(0, 600, 720, 680), 100);

    // Broken bytes read as the replacement mark: nothing crashes, something shows.
    label->SetText(std::string("x\xC3(\xFF\xE2\x82y", 7));
    Render();
    EXPECT_GT(label->Picture().width, 0);
}

// A text in a font of its own: the bold cut draws wider strokes and runs than the UI
// font; the whole of its last letter is in the picture; a font that is not there is
// said once and draws nothing.
TEST_F(UiRender, ATextCanHaveAFontOfItsOwn) {
    Text* regular = Label("Tell us how to make it better", {1000, 200});
    Render();
    const int regularWidth = regular->Picture().width;
    regular->SetFont("Fonts/DejaVuSans-Bold");
    Render();
    EXPECT_EQ(regular->font(), "Fonts/DejaVuSans-Bold");
    EXPECT_GT(regular->Picture().width, regularWidth);
    // The font's own run is never wider than the picture (nothing of the last letter cut).
    for (int px : {21, 33, 50}) {
        TextStyle style;
        style.pixelSize = px;
        style.font = "Fonts/DejaVuSans-Bold";
        const TextPicture picture = TextRaster::Render(U"make it better", style);
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(Font::Get(style.font, px), "make it better", &w, &h), 0);
        EXPECT_GE(picture.width, w) << px << " px";
    }
    TestSupport::ExpectErrorLines("Font not found: Fonts/NoSuchFont", 1);
    regular->SetFont("Fonts/NoSuchFont");
    Render();
    Render();
    EXPECT_EQ(regular->Picture().width, 0);
}

TEST_F(UiRender, WithoutTheFontTextIsSkippedAndSaidOnce) {
    TempDir empty{"inkbloom-no-font"};
    Resources::SetRoot(empty.path());
    Font::CloseAll();
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("Font not found: Fonts/DejaVuSans", 1);
    Text* label = Label("Hello", {600, 200});
    Render();
    Render();
    EXPECT_EQ(label->Picture().width, 0);
    int said = 0;
    for (const auto& line : log.Lines()) said += line.find("Font not found: Fonts/DejaVuSans") != std::string::npos;
    EXPECT_EQ(said, 1);
    Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);  // the font is found again under the right root
    label->SetText("Hello!");
    Render();
    EXPECT_GT(label->Picture().width, 0);
}

TEST_F(UiRender, TheTextPictureIsMadeAgainOnlyWhenItsShapeChanges) {
    Text* label = Label("Level 12", {600, 200});
    Render();
    const long long first = TextRaster::RenderCount();
    for (int i = 0; i < 5; ++i) Render();
    EXPECT_EQ(TextRaster::RenderCount(), first);

    label->color = {1, 0.5f, 0, 1};  // a colour only tints the picture
    label->SetText("Level 12");      // the same text again
    Render();
    EXPECT_EQ(TextRaster::RenderCount(), first);

    label->SetText("Level 13");
    Render();
    EXPECT_EQ(TextRaster::RenderCount(), first + 1);
    label->fontSize = 30;
    Render();
    EXPECT_EQ(TextRaster::RenderCount(), first + 2);
    static_cast<RectTransform*>(label->transform())->SetSizeDelta({300, 200});  // wraps at another width
    Render();
    EXPECT_EQ(TextRaster::RenderCount(), first + 3);
    Render();
    EXPECT_EQ(TextRaster::RenderCount(), first + 3);
}

TEST_F(UiRender, WrappingAndBestFitKeepTextInsideItsRectangle) {
    Text* wrapped = Label("one two three four five six seven eight", {300, 600}, 40);
    wrapped->alignment = TextAnchor::UpperLeft;
    Render();
    EXPECT_GT(wrapped->Picture().lines, 2);
    EXPECT_LE(wrapped->Picture().width, 200 + 1);  // 300 units are 200 pixels

    wrapped->wrap = false;
    Render();
    EXPECT_EQ(wrapped->Picture().lines, 1);

    Text* fitted = Label("A rather long caption that must shrink", {600, 80}, 60);
    fitted->bestFit = true;
    fitted->minSize = 10;
    fitted->maxSize = 60;
    Render();
    EXPECT_LT(fitted->UsedFontSize(), 60);
    EXPECT_GE(fitted->UsedFontSize(), 10);
    EXPECT_LE(fitted->Picture().height, 80 * 2 / 3 + 1);
}

TEST_F(UiRender, AlignmentPlacesTheBlockInTheRectangle) {
    Text* label = Label("Hi", {900, 600}, 60);
    label->color = Color::White();
    label->alignment = TextAnchor::UpperLeft;
    Render();
    // The rectangle spans x 60..660 and y 440..840 on screen.
    EXPECT_GT(BrightPixels(60, 780, 160, 840), 20);
    EXPECT_EQ(BrightPixels(500, 440, 660, 560), 0);
    label->alignment = TextAnchor::LowerRight;
    Render();
    EXPECT_EQ(BrightPixels(60, 780, 160, 840), 0);
    EXPECT_GT(BrightPixels(560, 440, 660, 500), 20);
}

TEST_F(UiRender, AMaskClipsWhatLiesOutsideIt) {
    RectTransform* viewport = MakeRect("viewport", CanvasRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    viewport->gameObject()->AddComponent<Mask>();
    Panel("big", viewport, {0, 0}, {900, 900}, Color::Red());
    Render();
    EXPECT_TRUE(IsColor(At(360, 640), 255, 0, 0));
    EXPECT_TRUE(IsColor(At(455, 735), 255, 0, 0));
    EXPECT_TRUE(IsColor(At(470, 640), 0, 0, 0));
    EXPECT_TRUE(IsColor(At(360, 760), 0, 0, 0));
}

}  // namespace

/*
 * Renders small scenes without a visible window and checks single pixels of the resulting
 * screenshot, along with the counts the pipeline keeps for its last frame. Most tests place
 * sprites, lines or quads, call Capture and look up the colour at a world point; the camera's
 * background is blue, so blue means nothing was drawn there. Others read a camera's target texture
 * or record the order in which hooks and overlay passes run. The display and the overlay passes
 * are global, so passes are removed and displays closed within the test or its fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/StreamingTexture.h"
#include "support/ErrorLines.h"

using namespace Engine;
using namespace RenderTest;

namespace {

class RenderPipelineTest : public HeadlessFixture {};

TEST_F(RenderPipelineTest, ScreenshotShowsBackgroundSpriteAndLine) {
    AddSprite("red", {1, 2, 0}, Red);  // 100 px at 100 px per unit: 1x1 unit
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->SetPositions({{-2, -3, 0}, {2, -3, 0}});
    line->SetWidth(0.25f);
    line->SetColor({0, 1, 0, 1});

    auto image = Capture();
    ASSERT_TRUE(image && image->Loaded());
    EXPECT_EQ(image->Width(), ScreenWidth);
    EXPECT_EQ(image->Height(), ScreenHeight);

    EXPECT_EQ(PixelAtWorld(*image, {1, 2, 0}), Red);         // sprite centre
    // The sprite is one unit wide around (1, 2), so it reaches to 1.5 and 2.5; this point lies
    // just inside the corner, and the next one just outside the right edge.
    EXPECT_EQ(PixelAtWorld(*image, {1.45f, 2.45f, 0}), Red); // near its corner
    EXPECT_EQ(PixelAtWorld(*image, {1.6f, 2, 0}), Blue);     // just right of it
    EXPECT_EQ(PixelAtWorld(*image, {1, 1.4f, 0}), Blue);     // just below it
    EXPECT_EQ(PixelAtWorld(*image, {0, -3, 0}), Green);      // on the line
    // The line is 0.25 wide and so reaches 0.125 to either side of y = -3; 0.08 below the middle
    // is still on it.
    EXPECT_EQ(PixelAtWorld(*image, {-1.9f, -3.08f, 0}), Green);
    EXPECT_EQ(PixelAtWorld(*image, {0, -3.3f, 0}), Blue);    // beside the line
    EXPECT_EQ(PixelAtWorld(*image, {2.3f, -3, 0}), Blue);    // past its end
    EXPECT_EQ(image->AtRow(0, 0), Blue);                     // top-left corner of the image
    // The same places in plain image rows (top to bottom), 64 px per unit from the centre
    // (180, 320): the sprite covers columns 212..275 and rows 160..223, the line rows 504..519.
    EXPECT_EQ(image->AtRow(244, 191), Red);
    // Two pixels inside the sprite's top-left corner at column 212, row 160, so a picture shifted
    // by a few pixels would fail here.
    EXPECT_EQ(image->AtRow(214, 162), Red);
    EXPECT_EQ(image->AtRow(280, 191), Blue);
    EXPECT_EQ(image->AtRow(244, 228), Blue);
    EXPECT_EQ(image->AtRow(180, 511), Green);
    EXPECT_EQ(image->AtRow(180, 500), Blue);
}

TEST_F(RenderPipelineTest, ScreenshotWithoutDisplayFailsAndSaysSo) {
    Display::Shutdown();
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("Display: no frame to read (display not open)", 1);
    // The call must report failure and leave no empty file behind.
    EXPECT_FALSE(Display::SaveScreenshot(temp.path() / "none.png"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "none.png"));
    EXPECT_TRUE(log.Contains("no frame"));
}

TEST_F(RenderPipelineTest, ScreenshotMakesMissingFolders) {
    RenderPipeline::RenderFrame(scene);
    const auto file = temp.path() / "a" / "b" / "shot.png";
    ASSERT_TRUE(Display::SaveScreenshot(file));
    Image image(file);
    ASSERT_TRUE(image.Loaded());
    EXPECT_EQ(image.AtScreen(10, 10), Blue);
}

TEST_F(RenderPipelineTest, CullingMaskHidesALayer) {
    // Only this sprite is moved to layer 8. The other keeps its layer, which is why the second
    // mask, holding bit 8 alone, hides it.
    SpriteRenderer* hidden = AddSprite("gas", {-1, 0, 0}, Red);
    hidden->gameObject()->SetLayer(8);
    AddSprite("plain", {1, 0, 0}, Green);
    camera->cullingMask = ~(1u << 8);

    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {-1, 0, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {1, 0, 0}), Green);

    camera->cullingMask = 1u << 8;  // only that layer
    image = Capture();
    EXPECT_EQ(PixelAtWorld(*image, {-1, 0, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {1, 0, 0}), Blue);
}

struct OverlapCase {
    const char* name;
    int firstLayer, firstOrder;
    int secondLayer, secondOrder;
    // Whether the first sprite, the red one, covers the second where the two overlap.
    bool firstOnTop;
};

TEST_F(RenderPipelineTest, SortingDecidesWhichSpriteIsOnTop) {
    const OverlapCase cases[] = {
        {"same order: later created on top", 0, 0, 0, 0, false},
        {"higher order on top", 0, 5, 0, 1, true},
        {"lower order below", 0, -1, 0, 0, false},
        {"sorting layer beats order", 1, -100, 0, 100, true},
        {"lower sorting layer below", 0, 100, 2, -100, false},
    };
    SpriteRenderer* first = AddSprite("first", {0, 0, 0}, Red);
    SpriteRenderer* second = AddSprite("second", {0.3f, 0, 0}, Green);
    // The same two sprites serve all cases, so the sorting values have to be read anew for each
    // frame. The sorting layer is compared first, then the order within it, and creation order
    // settles a tie.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        first->sortingLayer = c.firstLayer;
        first->sortingOrder = c.firstOrder;
        second->sortingLayer = c.secondLayer;
        second->sortingOrder = c.secondOrder;
        auto image = Capture();
        ASSERT_TRUE(image);
        // The first sprite spans -0.5 to 0.5 and the second -0.2 to 0.8, so x = 0.15 lies in the
        // part both cover.
        EXPECT_EQ(PixelAtWorld(*image, {0.15f, 0, 0}), c.firstOnTop ? Red : Green);
        EXPECT_EQ(PixelAtWorld(*image, {-0.4f, 0, 0}), Red);   // only the first covers this
        EXPECT_EQ(PixelAtWorld(*image, {0.7f, 0, 0}), Green);  // only the second covers this
    }
}

TEST_F(RenderPipelineTest, InactiveDisabledAndDestroyedRenderersAreNotDrawn) {
    SpriteRenderer* off = AddSprite("off", {-1.5f, 0, 0}, Red);
    SpriteRenderer* inactive = AddSprite("inactive", {0, 0, 0}, Red);
    SpriteRenderer* destroyed = AddSprite("destroyed", {1.5f, 0, 0}, Red);
    off->SetEnabled(false);
    inactive->gameObject()->SetActive(false);
    Destroy(destroyed->gameObject());  // still in memory until the frame ends
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {-1.5f, 0, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {0, 0, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {1.5f, 0, 0}), Red);  // deferred: drawn this frame
    // The end of the frame carries out the deferred Destroy; after that none of the three is left
    // to draw.
    StepFrames(1);
    image = Capture();
    EXPECT_EQ(PixelAtWorld(*image, {1.5f, 0, 0}), Blue);
    EXPECT_EQ(RenderPipeline::LastFrameStats().renderersDrawn, 0);
}

TEST_F(RenderPipelineTest, OffScreenRenderersAreCulled) {
    AddSprite("seen", {0, 0, 0}, Red);
    AddSprite("far right", {20, 0, 0}, Red);
    AddSprite("far below", {0, -9, 0}, Red);
    // The view is 5 * 360 / 640 = 2.8125 units to each side. This sprite's left edge is at 3.2625
    // - 0.5 = 2.7625, so 0.05 units, about three pixels, still show and it must not be culled.
    AddSprite("edge", {2.8125f + 0.45f, 0, 0}, Green);  // overlaps the right edge a little
    RenderPipeline::RenderFrame(scene);
    const RenderStats& stats = RenderPipeline::LastFrameStats();
    EXPECT_EQ(stats.cameras, 1);
    EXPECT_EQ(stats.renderersDrawn, 2);
    EXPECT_EQ(stats.renderersCulled, 2);

    // Only the sprite at x = 20 is inside the view now; the others are far to the left or below
    // it.
    camera->transform()->SetPosition({20, 0, -10});  // the camera follows it there
    RenderPipeline::RenderFrame(scene);
    EXPECT_EQ(RenderPipeline::LastFrameStats().renderersDrawn, 1);
}

TEST_F(RenderPipelineTest, SpritesFollowTheirTransform) {
    SpriteRenderer* bar = AddSprite("bar", {0, 0, 0}, Red);
    bar->sprite = Sprite::Create(SolidTexture(200, 20, Red));  // 2 x 0.2 units
    bar->transform()->SetRotation2D(90);                        // now upright
    // The scale works along the sprite's own x axis, before the turn: 2 * 1.5 = 3 units long, then
    // stood upright to reach 1.5 up and down. Scaled after the turn it would reach only 1 and miss
    // the checks at 1.4.
    bar->transform()->SetLocalScale({1.5f, 1, 1});              // 3 units tall
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {0, 1.4f, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {0, -1.4f, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {0.5f, 0, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {0, 1.6f, 0}), Blue);
}

TEST_F(RenderPipelineTest, TintPivotAndFlipAreApplied) {
    // Left half red, right half green.
    std::vector<std::uint8_t> pixels(100 * 100 * 4);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * 100 + x) * 4)];
            p[0] = x < 50 ? 255 : 0;
            p[1] = x < 50 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    auto texture = Texture::FromPixels(100, 100, pixels.data());
    auto* plain = GameObject::Create("plain")->AddComponent<SpriteRenderer>();
    // With the pivot at the bottom-left corner, the position (0, 1) is that corner, so the sprite
    // covers x 0 to 1 and y 1 to 2.
    plain->sprite = Sprite::Create(texture, {0, 0, 100, 100}, {0, 0});  // pivot bottom-left
    plain->transform()->SetPosition({0, 1, 0});
    auto* flipped = GameObject::Create("flipped")->AddComponent<SpriteRenderer>();
    flipped->sprite = Sprite::Create(texture);
    flipped->flipX = true;
    flipped->transform()->SetPosition({0, -2, 0});
    auto* tinted = AddSprite("tinted", {-2, -2, 0}, White);
    // Tints multiply the texels, so black turns the white sprite black whatever the material's
    // white adds.
    tinted->color = {0, 0, 0, 1};
    tinted->material = Material::Create();
    tinted->material->SetColor({1, 1, 1, 1});

    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {0.25f, 1.5f, 0}), Red);   // pivot at bottom-left: spans 0..1
    EXPECT_EQ(PixelAtWorld(*image, {0.75f, 1.5f, 0}), Green);
    EXPECT_EQ(PixelAtWorld(*image, {-0.1f, 1.5f, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {-0.25f, -2, 0}), Green);  // mirrored
    EXPECT_EQ(PixelAtWorld(*image, {0.25f, -2, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {-2, -2, 0}), (Rgba{0, 0, 0, 255}));

    // With the sprite's own colour back at white, the green can only come from the material.
    tinted->material->SetColor({0, 1, 0, 1});  // the material tints as well
    tinted->color = {1, 1, 1, 1};
    image = Capture();
    EXPECT_EQ(PixelAtWorld(*image, {-2, -2, 0}), Green);
}

TEST_F(RenderPipelineTest, TurnedAndMirroredSpritesShowTheRightQuarters) {
    // Quarters: top-left red, top-right green, bottom-left magenta, bottom-right white.
    const Rgba quarter[2][2] = {{Red, Green}, {Magenta, White}};  // [bottom][right]
    std::vector<std::uint8_t> pixels(100 * 100 * 4);
    for (int row = 0; row < 100; ++row) {
        for (int x = 0; x < 100; ++x) {
            // Row 0 is the top of the picture. The two comparisons give 0 or 1 and so pick the
            // quarter.
            const Rgba c = quarter[row >= 50][x >= 50];
            std::uint8_t* p = &pixels[static_cast<std::size_t>((row * 100 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
            p[3] = 255;
        }
    }
    auto* renderer = GameObject::Create("quarters")->AddComponent<SpriteRenderer>();
    renderer->sprite = Sprite::Create(Texture::FromPixels(100, 100, pixels.data()));
    renderer->transform()->SetPosition({0.5f, -1, 0});
    renderer->transform()->SetLocalScale({2, 2, 1});  // 2x2 units

    for (float degrees : {0.0f, 30.0f, 90.0f, 180.0f, 250.0f}) {
        // The two low bits stand for the flips: 0 is none, 1 is X, 2 is Y and 3 is both.
        for (int flips = 0; flips < 4; ++flips) {
            const bool flipX = flips & 1, flipY = flips & 2;
            SCOPED_TRACE(::testing::Message() << degrees << " degrees, flipX " << flipX << ", flipY " << flipY);
            renderer->transform()->SetRotation2D(degrees);
            renderer->flipX = flipX;
            renderer->flipY = flipY;
            auto image = Capture();
            ASSERT_TRUE(image);
            const float c = std::cos(degrees * Deg2Rad), s = std::sin(degrees * Deg2Rad);
            for (float lx : {-0.5f, 0.5f}) {
                for (float ly : {-0.5f, 0.5f}) {
                    // The middle of one quarter, turned about the sprite's centre (0.5, -1). At 30
                    // degrees the local point (0.5, 0.5) lands at about (0.68, -0.32).
                    const Vector3 world{0.5f + c * lx - s * ly, -1 + s * lx + c * ly, 0};
                    // Flips happen in the sprite's own axes, before the turn, so mirroring the
                    // local coordinate tells which quarter of the picture must show there. With
                    // flipX alone, the local point (0.5, 0.5) shows the top-left quarter, red.
                    const bool right = (flipX ? -lx : lx) > 0, bottom = (flipY ? -ly : ly) < 0;
                    EXPECT_EQ(PixelAtWorld(*image, world), quarter[bottom][right]) << "local " << lx << ", " << ly;
                }
            }
        }
    }
}

TEST_F(RenderPipelineTest, AlphaAndAdditiveBlending) {
    // The one-unit sprite from the helper is replaced by one of 3x1 units, so that the two small
    // sprites at -0.75 and 0.75 both lie on top of it.
    AddSprite("base", {0, 0, 0}, {100, 0, 0, 255})->sprite = Sprite::Create(SolidTexture(300, 100, {100, 0, 0, 255}));
    SpriteRenderer* half = AddSprite("half", {-0.75f, 0, 0}, {0, 0, 255, 128}, 50);
    SpriteRenderer* glow = AddSprite("glow", {0.75f, 0, 0}, {0, 100, 0, 255}, 50);
    glow->material = Material::Create();
    glow->material->blendMode = BlendMode::Additive;
    (void)half;
    auto image = Capture();
    ASSERT_TRUE(image);
    // Alpha 128 of 255 keeps 100 * 127 / 255, about 50, of the red and adds 255 * 128 / 255 = 128
    // of blue. The comparison leaves room for rounding.
    EXPECT_TRUE(Near(PixelAtWorld(*image, {-0.75f, 0, 0}), {50, 0, 128, 255}))
        << PixelAtWorld(*image, {-0.75f, 0, 0});
    // Additive blending keeps all of what lies below: the red 100 stays and the green 100 is added
    // to it.
    EXPECT_TRUE(Near(PixelAtWorld(*image, {0.75f, 0, 0}), {100, 100, 0, 255}))
        << PixelAtWorld(*image, {0.75f, 0, 0});
}

TEST_F(RenderPipelineTest, CamerasDrawInDepthOrderAndHooksRunAroundThem) {
    std::vector<std::string> journal;
    AddSprite("world", {0, 0, 0}, Red);
    SpriteRenderer* overlay = AddSprite("overlay", {0, 0, 0}, Green, 50);
    overlay->gameObject()->SetLayer(5);
    // The two masks split the scene: the main camera leaves out layer 5, and the top camera sees
    // nothing else.
    camera->cullingMask = ~(1u << 5);

    GameObject* topObject = GameObject::Create("top camera");
    Camera* top = topObject->AddComponent<Camera>();
    top->cullingMask = 1u << 5;
    top->clearFlags = CameraClearFlags::Depth;  // keep what the main camera drew
    top->depth = 1;
    camera->depth = 0;
    // The current camera is set before its hooks run, and it is cleared again once the frame is
    // done, as checked below.
    camera->onPreRender.Add([&](Camera& c, Painter&) { journal.push_back("main.pre:" + std::string(Camera::current() == &c ? "current" : "?")); });
    camera->onPostRender.Add([&](Camera&, Painter&) { journal.push_back("main.post"); });
    top->onPreRender.Add([&](Camera&, Painter&) { journal.push_back("top.pre"); });
    top->onPostRender.Add([&](Camera&, Painter&) { journal.push_back("top.post"); });
    const int overlayId = RenderPipeline::overlayPasses.Add([&](Painter&) { journal.push_back("overlay"); });

    auto image = Capture();
    // Removed before the ASSERT, which could leave the test early: the pass refers to this test's
    // journal and must not run in a later frame.
    RenderPipeline::overlayPasses.Remove(overlayId);
    ASSERT_TRUE(image);
    EXPECT_EQ(journal, (std::vector<std::string>{"main.pre:current", "main.post", "top.pre", "top.post", "overlay"}));
    EXPECT_EQ(PixelAtWorld(*image, {0, 0, 0}), Green);     // top camera drew over
    EXPECT_EQ(PixelAtWorld(*image, {0.4f, 0, 0}), Red);    // main camera's sprite still there
    EXPECT_EQ(PixelAtWorld(*image, {2, 2, 0}), Blue);
    EXPECT_EQ(Camera::current(), nullptr);

    // Swapped depths: the main camera clears over everything the other drew.
    top->depth = -1;
    // The hooks are still attached and would append to the first frame's entries.
    journal.clear();
    image = Capture();
    // The top camera now draws first and the main camera's clear wipes it out. The main camera
    // does not see layer 5, so its own red sprite is what remains.
    EXPECT_EQ(PixelAtWorld(*image, {0, 0, 0}), Red);
    EXPECT_EQ(journal.front(), "top.pre");
}

TEST_F(RenderPipelineTest, PostRenderHookDrawsOverTheCamerasPicture) {
    AddSprite("world", {0, 0, 0}, Red);
    // The hook keeps only a raw pointer to this texture, so the local must stay alive until the
    // frame has been captured.
    auto fill = SolidTexture(4, 4, Green);
    camera->onPostRender.Add([&](Camera& c, Painter& painter) {
        // Draws in world coordinates through the camera's transform.
        const Vector2 corners[4] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
        EXPECT_EQ(&c, camera);
        // The quad is half a unit wide, 32 pixels on screen. Taken as screen pixels it would cover
        // less than one, so the green centre shows that the camera's transform was in force.
        painter.DrawQuad(corners, Color::White(), fill.get());
    });
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {0, 0, 0}), Green);
    EXPECT_EQ(PixelAtWorld(*image, {0.4f, 0, 0}), Red);
}

TEST_F(RenderPipelineTest, OverlayPassesDrawInScreenPixelsInOrder) {
    std::vector<int> order;
    // Added first but given the higher number, 10; the pass with -5 must still run before it. The
    // number decides, not the order of adding.
    const int late = RenderPipeline::overlayPasses.Add([&](Painter& p) {
        order.push_back(2);
        p.FillRect({10, 10, 40, 40}, {0, 1, 0, 1});
    }, 10);
    const int early = RenderPipeline::overlayPasses.Add([&](Painter& p) {
        order.push_back(1);
        p.FillRect({0, 0, 30, 30}, {1, 0, 0, 1});
    }, -5);
    auto image = Capture();
    RenderPipeline::overlayPasses.Remove(late);
    RenderPipeline::overlayPasses.Remove(early);
    ASSERT_TRUE(image);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(image->AtScreen(5, 5), Red);      // bottom-left, y up
    // The green rectangle covers 10 to 50 and the red one 0 to 30 in both directions, so this
    // point lies in both and shows which was drawn last.
    EXPECT_EQ(image->AtScreen(20, 20), Green);  // the later pass on top
    EXPECT_EQ(image->AtScreen(45, 45), Green);
    EXPECT_EQ(image->AtScreen(60, 60), Blue);
    EXPECT_EQ(image->AtRow(5, 5), Blue);        // top-left is untouched
}

// The software renderer scales a picture reaching past the screen into a scratch surface
// of its whole size; the painter hands it only the part that shows. That part must show
// exactly the texels it showed before: an 8-texel strip twice the screen's width and
// height, half of it off the left and bottom edges, shows its last four texels across
// the screen (a picture wholly off the screen is left out before SDL sees it).
TEST_F(RenderPipelineTest, APictureReachingPastTheScreenShowsTheRightTexels) {
    // The first four texels lie off the screen and use white and magenta, colours the visible half
    // does not have, so a shifted cut would show up as a wrong colour.
    const Rgba texels[8] = {White, White, Magenta, Magenta, Red, Green, Red, Green};
    std::vector<std::uint8_t> pixels;
    for (const Rgba& c : texels) {
        for (int v : {c.r, c.g, c.b, c.a}) pixels.push_back(static_cast<std::uint8_t>(v));
    }
    auto strip = Texture::FromPixels(8, 1, pixels.data());
    const int id = RenderPipeline::overlayPasses.Add([&](Painter& p) {
        const float w = ScreenWidth, h = ScreenHeight;
        // The quad runs from -360 to 360 across, 720 pixels for eight texels, so each is 90 wide
        // and texel 4 begins at the screen's left edge. Upwards it runs from -640 to 1280 and
        // covers the full height.
        const Vector2 big[4] = {{-w, -h}, {w, -h}, {w, 2 * h}, {-w, 2 * h}};
        p.DrawQuad(big, Color::White(), strip.get());
        // Starts ten pixels beyond the right edge, so no part of it may show.
        const Vector2 gone[4] = {{w + 10, 0}, {w + 50, 0}, {w + 50, 40}, {w + 10, 40}};
        p.DrawQuad(gone, Color::White(), strip.get());
    });
    auto image = Capture();
    RenderPipeline::overlayPasses.Remove(id);
    ASSERT_TRUE(image);
    // Texels 4..7 cover 0..360 in bands of 90 pixels, at every height of the screen.
    for (float y : {5.0f, 320.0f, 630.0f}) {
        // Samples the middle of each 90-pixel band, 45, 135, 225 and 315, well away from the
        // borders where neighbouring texels could mix.
        EXPECT_TRUE(Near(image->AtScreen(45, y), Red)) << y << " " << image->AtScreen(45, y);
        EXPECT_TRUE(Near(image->AtScreen(135, y), Green)) << y << " " << image->AtScreen(135, y);
        EXPECT_TRUE(Near(image->AtScreen(225, y), Red)) << y << " " << image->AtScreen(225, y);
        EXPECT_TRUE(Near(image->AtScreen(315, y), Green)) << y << " " << image->AtScreen(315, y);
    }
}

TEST_F(RenderPipelineTest, RenderTextureReceivesTheCamerasDrawing) {
    // A camera that sees only layer 9 and draws into a 64x128 texture.
    GameObject* liquidObject = GameObject::Create("Liquid Camera");
    liquidObject->transform()->SetPosition({10, 0, -10});
    Camera* liquid = liquidObject->AddComponent<Camera>();
    liquid->cullingMask = 1u << 9;
    liquid->orthographicSize = 2;  // 4 units tall: 32 px per unit
    liquid->backgroundColor = {0, 0, 0, 0};
    // The lower depth draws first, so the texture is already filled when the main camera shows it
    // in the same frame.
    liquid->depth = -1;
    liquid->targetTexture = RenderTexture::Create(64, 128);
    // The main camera must not draw the particle itself; the red on the screen can then only come
    // through the texture.
    camera->cullingMask = ~(1u << 9);

    SpriteRenderer* particle = AddSprite("particle", {10, 1, 0}, Red);  // 1x1 unit: 32x32 px
    particle->gameObject()->SetLayer(9);

    // The main camera shows the texture on a quad.
    auto* plane = GameObject::Create("plane")->AddComponent<MeshQuadRenderer>();
    // The same 2x4 units that the other camera sees, so its picture appears on the quad at its
    // true scale.
    plane->size = {2, 4};
    plane->material = Material::Create("plane");
    plane->material->SetMainTexture(liquid->targetTexture);

    auto image = Capture();
    ASSERT_TRUE(image);

    std::vector<std::uint8_t> pixels(64 * 128 * 4);
    ASSERT_TRUE(liquid->targetTexture->ReadPixels(pixels.data()));
    // Rows count from the top. The particle covers columns 16 to 47 and rows 16 to 47, so (32,
    // 100) lies below it and (2, 32) to its left.
    auto at = [&](int x, int row) {
        const std::uint8_t* p = &pixels[static_cast<std::size_t>((row * 64 + x) * 4)];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // Particle centre: 1 unit above the centre = 32 px above row 64.
    EXPECT_EQ(at(32, 32), Red);
    EXPECT_EQ(at(32, 100), (Rgba{0, 0, 0, 0}));  // cleared transparent
    EXPECT_EQ(at(2, 32), (Rgba{0, 0, 0, 0}));

    // On screen the quad spans (-1..1, -2..2): the particle shows 1 unit above its centre.
    EXPECT_EQ(PixelAtWorld(*image, {0, 1, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {0, -1, 0}), Blue);  // transparent part shows the background
}

TEST_F(RenderPipelineTest, PreRenderHookCanGiveTheCameraItsTarget) {
    GameObject* go = GameObject::Create("Liquid Camera");
    Camera* liquid = go->AddComponent<Camera>();
    liquid->depth = -1;
    liquid->backgroundColor = {1, 0, 0, 1};
    liquid->onPreRender.Add([](Camera& c, Painter&) {
        // Made only once, so later frames keep using the same texture. The target has to be looked
        // up after this hook has run, or the first frame would miss it.
        if (!c.targetTexture) c.targetTexture = RenderTexture::Create(8, 8);
    });
    auto image = Capture();
    ASSERT_TRUE(liquid->targetTexture);
    std::vector<std::uint8_t> pixels(8 * 8 * 4);
    ASSERT_TRUE(liquid->targetTexture->ReadPixels(pixels.data()));
    // Nothing but the red background is drawn at this corner, so a single pixel shows that the
    // clear went into the new texture.
    EXPECT_EQ((Rgba{pixels[0], pixels[1], pixels[2], pixels[3]}), Red);
    EXPECT_EQ(image->AtScreen(100, 100), Blue);  // the screen only has the main camera
}

TEST_F(RenderPipelineTest, StreamingTextureShowsTheCpuPixels) {
    auto stream = StreamingTexture::Create(64, 64);
    auto* plane = GameObject::Create("liquid plane")->AddComponent<MeshQuadRenderer>();
    // 64 texels over 4 units give 16 a unit. The quad reaches from -2 to 2, so y = 1.5 falls in
    // the top row of blocks and (-1.5, -1.5) in the bottom-left one.
    plane->size = {4, 4};  // one block per world unit
    plane->texture = stream;

    // 4x4 blocks of 16x16 texels: top row red, others green, the bottom-left block
    // see-through.
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    for (int row = 0; row < 64; ++row) {
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((row * 64 + x) * 4)];
            p[0] = row < 16 ? 255 : 0;
            p[1] = row < 16 ? 0 : 255;
            p[2] = 0;
            p[3] = (row >= 48 && x < 16) ? 0 : 255;
        }
    }
    ASSERT_TRUE(stream->Update(pixels.data()));
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {0.5f, 1.5f, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {0.5f, -0.5f, 0}), Green);
    EXPECT_EQ(PixelAtWorld(*image, {-1.5f, -1.5f, 0}), Blue);  // see-through texel

    // Next frame through Lock: all white.
    auto locked = stream->Lock();
    ASSERT_TRUE(locked);
    // Steps by the pitch, which may be larger than the 256 bytes of a row, and writes only the row
    // itself.
    for (int row = 0; row < 64; ++row) std::fill_n(locked.pixels + row * locked.pitch, 64 * 4, std::uint8_t{255});
    // The lock must be given back before the frame is drawn, so that the new texels are the ones
    // that show.
    stream->Unlock();
    image = Capture();
    EXPECT_EQ(PixelAtWorld(*image, {0.5f, 1.5f, 0}), White);
    EXPECT_EQ(PixelAtWorld(*image, {-1.5f, -1.5f, 0}), White);
}

TEST_F(RenderPipelineTest, TexturesSurviveReopeningTheDisplay) {
    SpriteRenderer* sprite = AddSprite("kept", {0, 0, 0}, Red);
    auto first = Capture();
    ASSERT_TRUE(first);
    EXPECT_EQ(PixelAtWorld(*first, {0, 0, 0}), Red);
    // An SDL texture belongs to the renderer that made it and goes with it, so the sprite's
    // picture has to be uploaded again from its kept pixels.
    ASSERT_TRUE(Display::Init(true, ScreenWidth, ScreenHeight));  // a new renderer
    auto second = Capture();
    ASSERT_TRUE(second);
    EXPECT_EQ(PixelAtWorld(*second, {0, 0, 0}), Red);
    EXPECT_NE(sprite->sprite->GetTexture()->Handle(), nullptr);
}

TEST_F(RenderPipelineTest, NoDisplayMeansNothingDrawnAndOneWarning) {
    AddSprite("any", {0, 0, 0}, Red);
    Display::Shutdown();
    TestSupport::LogCatcher log;
    RenderPipeline::RenderFrame(scene);
    // The second frame without a display must stay silent, or a running game would fill the log
    // with the same line.
    RenderPipeline::RenderFrame(scene);
    EXPECT_EQ(RenderPipeline::LastFrameStats().renderersDrawn, 0);
    int warnings = 0;
    // The comparison counts as 0 or 1, so the sum is the number of lines that mention it.
    for (const auto& line : log.Lines()) warnings += line.find("no display") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST(DisplayHeadless, DefaultSizeAndScreenFollow) {
    ASSERT_TRUE(Display::Init(true));
    EXPECT_TRUE(Display::IsHeadless());
    EXPECT_EQ(Display::Width(), 720);
    EXPECT_EQ(Display::Height(), 1280);
    EXPECT_EQ(Screen::width, 720);
    EXPECT_EQ(Screen::height, 1280);
    // Opening again without a Shutdown in between replaces the display, and the Screen values
    // follow the new size.
    ASSERT_TRUE(Display::Init(true, 1080, 2340));
    EXPECT_EQ(Screen::width, 1080);
    EXPECT_EQ(Screen::height, 2340);
    // There is no fixture here to close the display, which is global and would stay open for the
    // next test.
    Display::Shutdown();
    EXPECT_FALSE(Display::IsInitialized());
    EXPECT_EQ(Display::Renderer(), nullptr);
}

}  // namespace

namespace {

// A window under SDL's dummy video driver (what CTest sets): no hardware renderer there,
// so the display falls back to the software one, as on a desktop without a GPU.
class DisplayWindow : public TestSupport::SceneFixture {
protected:
    // The last argument 0 keeps a driver that is already set in the environment. It has to happen
    // before Display::Init, because SDL picks its video driver when the video system starts.
    DisplayWindow() { setenv("SDL_VIDEODRIVER", "dummy", 0); }
    ~DisplayWindow() override { Display::Shutdown(); }
    TempDir temp{"inkbloom-window-test"};
};

TEST_F(DisplayWindow, OpensFollowsResizesAndScreenshotsAfterPresent) {
    ASSERT_TRUE(Display::Init(false, 200, 300, "Inkbloom test"));
    EXPECT_FALSE(Display::IsHeadless());
    ASSERT_NE(Display::Window(), nullptr);
    EXPECT_EQ(Display::Width(), 200);
    EXPECT_EQ(Screen::height, 300);

    SDL_SetWindowSize(Display::Window(), 240, 400);
    // The display learns its new size from the window events, so the queue has to be emptied
    // through HandleEvent before the size is read.
    SDL_Event event;
    while (SDL_PollEvent(&event)) Display::HandleEvent(event);
    EXPECT_EQ(Display::Width(), 240);
    EXPECT_EQ(Display::Height(), 400);
    EXPECT_EQ(Screen::width, 240);
    EXPECT_EQ(Screen::height, 400);

    GameObject* go = GameObject::Create("Main Camera");
    // The camera gets no tag: being enabled on an active object is enough for it to draw.
    Camera* camera = go->AddComponent<Camera>();
    camera->backgroundColor = {0, 1, 0, 1};
    RenderPipeline::RenderFrame(scene);
    Display::Present();  // the window's frame is gone now; the screenshot draws it again
    const auto file = temp.path() / "window.png";
    ASSERT_TRUE(Display::SaveScreenshot(file));
    Image image(file);
    ASSERT_TRUE(image.Loaded());
    EXPECT_EQ(image.Width(), 240);
    // The middle of the 240x400 picture; the scene holds no renderers, so only the camera's green
    // background can be there.
    EXPECT_EQ(image.AtScreen(120, 200), Green);
}

}  // namespace

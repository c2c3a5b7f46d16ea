#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

using namespace Engine;
using namespace RenderTest;

namespace {

class LineRendering : public HeadlessFixture {
protected:
    LineRenderer* AddLine(std::vector<Vector3> points, float width, Color color) {
        auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
        line->SetPositions(points);
        line->SetWidth(width);
        line->SetColor(color);
        return line;
    }
};

TEST_F(LineRendering, WidthIsInWorldUnits) {
    AddLine({{-2, 0, 0}, {2, 0, 0}}, 0.5f, {1, 0, 0, 1});  // 32 px thick
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {0, 0.2f, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {0, -0.2f, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {0, 0.3f, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {0, -0.3f, 0}), Blue);
}

TEST_F(LineRendering, CornersAreJoinedWithoutGaps) {
    // An L: right then up. The outer corner at (1, -0.2) is filled by the mitre.
    AddLine({{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}}, 0.4f, {0, 1, 0, 1});
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {1.15f, -0.15f, 0}), Green);  // outer corner
    EXPECT_EQ(PixelAtWorld(*image, {1, 1.5f, 0}), Green);
    EXPECT_EQ(PixelAtWorld(*image, {0.5f, 0, 0}), Green);
    EXPECT_EQ(PixelAtWorld(*image, {0.5f, 1, 0}), Blue);  // inside the L
}

TEST_F(LineRendering, ColourAndWidthRunFromStartToEnd) {
    LineRenderer* line = AddLine({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}}, 0.1f, {});
    line->startColor = {1, 0, 0, 1};
    line->endColor = {0, 0, 0, 1};
    line->startWidth = 0.1f;
    line->endWidth = 1.0f;
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(PixelAtWorld(*image, {-1.95f, 0, 0}), {250, 0, 0, 255}, 6)) << PixelAtWorld(*image, {-1.95f, 0, 0});
    EXPECT_TRUE(Near(PixelAtWorld(*image, {0, 0, 0}), {128, 0, 0, 255}, 6)) << PixelAtWorld(*image, {0, 0, 0});
    EXPECT_EQ(PixelAtWorld(*image, {-1.9f, 0.2f, 0}), Blue);  // thin at the start
    EXPECT_NE(PixelAtWorld(*image, {1.9f, 0.4f, 0}), Blue);   // wide at the end
}

TEST_F(LineRendering, LocalPositionsFollowTheObject) {
    LineRenderer* line = AddLine({{0, 0, 0}, {1, 0, 0}}, 0.2f, {1, 0, 0, 1});
    line->useWorldSpace = false;
    line->transform()->SetPosition({-1, 2, 0});
    line->transform()->SetRotation2D(-90);  // the line now points down from (-1, 2)
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {-1, 1.5f, 0}), Red);
    EXPECT_EQ(PixelAtWorld(*image, {-0.5f, 2, 0}), Blue);
}

TEST_F(LineRendering, TiledTextureMakesDashes) {
    // Half opaque, half transparent, across its width: one tile = one dash and one gap.
    std::vector<std::uint8_t> pixels(8 * 2 * 4, 255);
    for (int row = 0; row < 2; ++row) {
        for (int x = 4; x < 8; ++x) pixels[static_cast<std::size_t>((row * 8 + x) * 4 + 3)] = 0;
    }
    auto dash = Texture::FromPixels(8, 2, pixels.data());
    dash->SetFilterMode(FilterMode::Point);
    LineRenderer* line = AddLine({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}}, 0.2f, {1, 1, 1, 1});
    line->material = Material::Create("dash");
    line->material->SetMainTexture(dash);
    line->textureMode = LineTextureMode::Tile;
    line->textureScale = 1;  // one dash and gap per world unit

    auto image = Capture();
    ASSERT_TRUE(image);
    // From x = -2: [-2, -1.5) dash, [-1.5, -1) gap, ... continuing across the joint.
    for (float x : {-1.75f, -0.75f, 0.25f, 1.25f}) EXPECT_EQ(PixelAtWorld(*image, {x, 0, 0}), White) << x;
    for (float x : {-1.25f, -0.25f, 0.75f, 1.75f}) EXPECT_EQ(PixelAtWorld(*image, {x, 0, 0}), Blue) << x;

    line->textureMode = LineTextureMode::Stretch;  // one dash over the whole line
    image = Capture();
    EXPECT_EQ(PixelAtWorld(*image, {-1.0f, 0, 0}), White);
    EXPECT_EQ(PixelAtWorld(*image, {1.0f, 0, 0}), Blue);

    line->textureMode = LineTextureMode::RepeatPerSegment;  // one per segment
    image = Capture();
    EXPECT_EQ(PixelAtWorld(*image, {-1.5f, 0, 0}), White);
    EXPECT_EQ(PixelAtWorld(*image, {-0.5f, 0, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {0.5f, 0, 0}), White);
}

TEST_F(LineRendering, DegenerateLinesDrawNothing) {
    AddLine({}, 0.2f, {1, 0, 0, 1});
    AddLine({{0, 0, 0}}, 0.2f, {1, 0, 0, 1});
    AddLine({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 0.2f, {1, 0, 0, 1});
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {0, 0, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {1, 1, 0}), Blue);
    EXPECT_EQ(RenderPipeline::LastFrameStats().renderersDrawn, 0);
}

TEST_F(LineRendering, RepeatedPointsAndStraightTurnsAreSafe) {
    // Back and forth with a repeated point: stays a clean 0.2-wide line.
    AddLine({{-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-0.5f, 0, 0}}, 0.2f, {0, 1, 0, 1});
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {0, 0, 0}), Green);
    EXPECT_EQ(PixelAtWorld(*image, {0, 0.2f, 0}), Blue);
    EXPECT_EQ(PixelAtWorld(*image, {1.2f, 0, 0}), Blue);
}

TEST(LinePositions, CountGrowsWithTheLastPointAndShrinksFromTheEnd) {
    LineRenderer line;
    line.SetPositionCount(2);
    EXPECT_EQ(line.GetPosition(1), Vector3{});
    line.SetPosition(1, {3, 4, 0});
    line.SetPositionCount(3);
    EXPECT_EQ(line.GetPosition(2), (Vector3{3, 4, 0}));
    line.SetPosition(7, {1, 1, 1});  // out of range: ignored
    EXPECT_EQ(line.PositionCount(), 3);
    line.SetPositionCount(1);
    EXPECT_EQ(line.PositionCount(), 1);
    EXPECT_EQ(line.GetPosition(5), Vector3{});
    line.SetPositionCount(-4);
    EXPECT_EQ(line.PositionCount(), 0);
}

}  // namespace

namespace {

// A stroke as a finger lays it down at 720x1280 (128 pixels a unit): the drawn line's
// width, 0.04 units (about 5 pixels), and a new point every few pixels along a gentle
// curve. Walking along its middle must meet the line's colour all the way: no seam
// between two segments may let the background through.
class PhoneLine : public LineRendering {
protected:
    PhoneLine() {
        Display::Shutdown();
        displayOpen = Display::Init(true, 720, 1280);
    }
};

TEST_F(PhoneLine, ADrawnStrokeShowsNoGapBetweenItsSegments) {
    const struct {
        const char* name;
        float step;   // distance between points, in units
        float bend;   // curvature of the stroke
        float slope;  // its general direction
    } strokes[] = {
        {"gentle curve, points 0.05 apart", 0.05f, 0.15f, 0.35f},
        {"steep curve, points 0.03 apart", 0.03f, 0.4f, 2.2f},
        {"flat wave, points 0.08 apart", 0.08f, 0.05f, 0.0f},
        {"down to the right, points 0.02 apart", 0.02f, -0.2f, -0.8f},
        {"slow finger in whole pixels", 0.006f, 0.1f, 0.5f},
        {"slow finger in whole pixels, steep", 0.004f, 0.3f, 1.7f},
        {"level stroke, points 0.01 apart", 0.01f, 0.0f, 0.0f},
    };
    for (const auto& s : strokes) {
        SCOPED_TRACE(s.name);
        std::vector<Vector3> points;
        for (float t = -2.0f; t <= 2.0f; t += s.step) {
            if (s.bend == 0 && s.slope == 0) {
                points.push_back({t, 0.3f, 0});
                continue;
            }
            const float y = (s.slope * t + s.bend * t * t + (s.slope == 0 ? 0.2f * std::sin(3 * t) : 0)) * 0.6f;
            if (s.step < 0.01f) {  // a mouse or a finger reports whole pixels (128 a unit)
                points.push_back({std::round(t * 128) / 128, std::round(y * 128) / 128, 0});
                if (points.size() > 1 && points.back() == points[points.size() - 2]) points.pop_back();
                continue;
            }
            points.push_back({t, y, 0});
        }
        LineRenderer* line = AddLine(points, 0.04f, {1, 1, 1, 1});
        auto image = Capture();
        ASSERT_TRUE(image);
        int gaps = 0, samples = 0;
        Vector3 firstGap;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            for (int k = 0; k < 16; ++k) {
                const Vector3 p = Vector3::Lerp(points[i], points[i + 1], static_cast<float>(k) / 16);
                // The very ends are the line's square caps: not sampled.
                if (Vector3::Distance(p, points.front()) < 0.03f || Vector3::Distance(p, points.back()) < 0.03f) continue;
                const Vector3 screen = ScreenOf(p);
                if (screen.y < 1 || screen.y > 1279) continue;
                ++samples;
                if (image->AtScreen(screen.x, screen.y) != White && gaps++ == 0) firstGap = screen;
            }
        }
        EXPECT_GT(samples, 500);
        EXPECT_EQ(gaps, 0) << "first at screen pixel " << firstGap.x << ", " << firstGap.y;
        DestroyImmediate(line->gameObject());
    }
}

}  // namespace

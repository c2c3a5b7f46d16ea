#include <gtest/gtest.h>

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

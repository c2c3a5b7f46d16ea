#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "game/liquid/LiquidPass.h"

using namespace Game;
using Engine::Color;

namespace {

// Fills one 4 x 4 source block (one field texel after the downsample) with full coverage.
void FillBlock(LiquidPass& pass, int bx, int by) {
    for (int y = by * 4; y < by * 4 + 4; ++y) {
        for (int x = bx * 4; x < bx * 4 + 4; ++x) pass.Splat({x + 0.5f, y + 0.5f}, 0.6f);
    }
}

TEST(LiquidPass, WithoutBlurOnlyTheFourTapDownsampleRuns) {
    LiquidPass pass;
    FillBlock(pass, 10, 20);
    pass.Filter(0, 0.6f);
    EXPECT_NEAR(pass.FieldAt(10, 20), 1.0f, 1e-6);
    EXPECT_NEAR(pass.FieldAt(11, 20), 0.0f, 1e-6);
    EXPECT_NEAR(pass.FieldAt(10, 21), 0.0f, 1e-6);
    const double total = std::accumulate(pass.Field().begin(), pass.Field().end(), 0.0);
    EXPECT_NEAR(total, 1.0, 1e-5);
}

TEST(LiquidPass, BlurTapsSpreadByTheDistanceOfEachPass) {
    LiquidPass pass;
    FillBlock(pass, 100, 100);
    pass.Filter(1, 0.6f);  // one pass at d = 0.5: the 1-2-1 kernel in both directions
    EXPECT_NEAR(pass.FieldAt(100, 100), 0.25f, 1e-6);
    EXPECT_NEAR(pass.FieldAt(101, 100), 0.125f, 1e-6);
    EXPECT_NEAR(pass.FieldAt(99, 101), 0.0625f, 1e-6);
    EXPECT_NEAR(pass.FieldAt(102, 100), 0.0f, 1e-6);

    pass.Clear();
    FillBlock(pass, 100, 100);
    pass.Filter(2, 0.6f);  // second pass at d = 1.1 reaches two texels further
    EXPECT_GT(pass.FieldAt(103, 100), 0.0f);
    EXPECT_NEAR(pass.FieldAt(105, 100), 0.0f, 1e-6);
    const double total = std::accumulate(pass.Field().begin(), pass.Field().end(), 0.0);
    EXPECT_NEAR(total, 1.0, 1e-4) << "the blur keeps the amount of liquid";
}

TEST(LiquidPass, SurfaceEdgeLiesWhereTheCutOffSays) {
    // Left half full, right half empty: after the symmetric blur the half-way value sits
    // exactly on the border, so a 0.5 cut-off keeps texel 95 and drops texel 96.
    LiquidPass pass;
    for (int y = 0; y < LiquidPass::SourceHeight; ++y) {
        for (int x = 0; x < LiquidPass::SourceWidth / 2; ++x) pass.Splat({x + 0.5f, y + 0.5f}, 0.6f);
    }
    pass.Filter(3, 0.6f);
    std::vector<std::uint8_t> rgba(LiquidPass::Width * LiquidPass::Height * 4);
    LiquidLook look;
    look.stroke = look.stroke2 = 0;
    pass.Shade(look, Color::White(), rgba.data(), LiquidPass::Width * 4);
    const int row = 128 * LiquidPass::Width * 4;
    EXPECT_EQ(rgba[row + 95 * 4 + 3], 255);
    EXPECT_EQ(rgba[row + 96 * 4 + 3], 0);
    EXPECT_EQ(rgba[row + 60 * 4 + 3], 255);
    EXPECT_EQ(rgba[row + 130 * 4 + 3], 0);

    look.alphaCutoff = 0.9f;  // a higher cut-off pulls the edge inwards
    pass.Shade(look, Color::White(), rgba.data(), LiquidPass::Width * 4);
    EXPECT_EQ(rgba[row + 95 * 4 + 3], 0);
}

TEST(LiquidPass, OutlineBandsHaveTheirWidthsAndColours) {
    // A ramp of coverage from 0 at the left to 1 at the right: each band covers the
    // share of the width its stroke gives.
    LiquidPass pass;
    for (int y = 0; y < LiquidPass::SourceHeight; ++y) {
        for (int x = 0; x < LiquidPass::SourceWidth; ++x) {
            pass.Splat({x + 0.5f, y + 0.5f}, 0.6f, static_cast<float>(x) / LiquidPass::SourceWidth);
        }
    }
    pass.Filter(3, 0.6f);
    LiquidLook look;
    look.alphaCutoff = 0.3f;
    look.stroke = 0.1f;
    look.strokeColor = Color(1, 0, 0, 1);
    look.stroke2 = 0.2f;
    look.strokeColor2 = Color(0, 1, 0, 1);
    look.mainColor = Color(0, 0, 1, 1);
    std::vector<std::uint8_t> rgba(LiquidPass::Width * LiquidPass::Height * 4);
    pass.Shade(look, Color(1, 1, 1, 0.5f), rgba.data(), LiquidPass::Width * 4);

    int clear = 0, red = 0, green = 0, blue = 0;
    const std::uint8_t* rowPixels = rgba.data() + 128 * LiquidPass::Width * 4;
    for (int x = 0; x < LiquidPass::Width; ++x) {
        const std::uint8_t* p = rowPixels + x * 4;
        if (p[3] == 0) {
            ++clear;
        } else {
            EXPECT_EQ(p[3], 128) << "the tint's alpha reaches every band";
            red += p[0] == 255;
            green += p[1] == 255;
            blue += p[2] == 255;
        }
    }
    EXPECT_NEAR(clear, 0.3 * LiquidPass::Width, 2);
    EXPECT_NEAR(red, 0.1 * LiquidPass::Width, 2);
    EXPECT_NEAR(green, 0.2 * LiquidPass::Width, 2);
    EXPECT_NEAR(blue, 0.4 * LiquidPass::Width, 2);
}

TEST(LiquidPass, SplatsBlendAndStayInsideTheImage) {
    LiquidPass pass;
    pass.Splat({-10, -10}, 30);  // partly outside: clipped, no crash
    pass.Splat({LiquidPass::SourceWidth + 5.0f, 100}, 20);
    pass.Splat({400, 500}, 10, 0.5f);
    pass.Splat({400, 500}, 10, 0.5f);
    const auto& src = pass.Source();
    EXPECT_NEAR(src[500 * LiquidPass::SourceWidth + 400], 191, 1) << "two halves over each other: 0.75";
    EXPECT_EQ(src[0], 255);
}

}  // namespace

namespace {

// Distinct colours per band, so a pixel says which part of the surface it is.
LiquidLook BandedLook() {
    LiquidLook look;
    look.stroke = 0.14f;
    look.stroke2 = 0.10f;
    look.strokeColor = Color(1, 0, 0, 1);
    look.strokeColor2 = Color(0, 1, 0, 1);
    look.mainColor = Color(0, 0, 1, 1);
    return look;
}

int CountColour(const std::vector<std::uint8_t>& rgba, int r, int g, int b) {
    int n = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) n += rgba[i + 3] > 0 && rgba[i] == r && rgba[i + 1] == g && rgba[i + 2] == b;
    return n;
}

TEST(LiquidPass, ALoneDropShowsAsASmallBodyWithItsRim) {
    // The size of a falling drop in the game: a picture of about 10 source pixels, far
    // smaller than the blur, which alone would leave it below the cut-off.
    constexpr int Scale = 2, W = LiquidPass::Width * Scale, H = LiquidPass::Height * Scale;
    const struct {
        float radius;
        float alpha;
    } cases[] = {{6, 1}, {10, 1}, {14, 1}, {10, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", alpha " + std::to_string(c.alpha));
        LiquidPass pass;
        const Engine::Vector2 centre{400, 500};
        pass.Splat(centre, c.radius, c.alpha);
        pass.Filter(3, 0.6f);
        ASSERT_LT(pass.FieldAt(100, 125), 0.5f) << "the blur alone leaves the drop under the cut-off";
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(W) * H * 4);
        pass.Shade(BandedLook(), Color::White(), rgba.data(), W * 4, Scale);

        // The drop's centre in the picture (source pixels are 2 picture pixels / 4 wide).
        const int cx = static_cast<int>(centre.x / 2), cy = H - 1 - static_cast<int>(centre.y / 2);
        const std::uint8_t* middle = &rgba[(static_cast<std::size_t>(cy) * W + cx) * 4];
        EXPECT_EQ(middle[3], 255);
        EXPECT_EQ(middle[0], 0) << "the middle is inside the outer band";
        if (c.alpha == 1) {
            EXPECT_EQ(middle[2], 255) << "a whole drop's middle is the body";
        }
        EXPECT_GT(CountColour(rgba, 255, 0, 0), 0) << "it has the outer band";
        // Round and of the picture's size: every shown pixel lies within the picture's
        // radius, and the ones at 0.6 of it in the four directions show.
        const float r = c.radius / 2;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (rgba[(static_cast<std::size_t>(y) * W + x) * 4 + 3] == 0) continue;
                EXPECT_LE(std::hypot(x - cx, y - cy), r + 1) << x << "," << y;
            }
        }
        const int q = static_cast<int>(r * 0.6f);
        for (auto [dx, dy] : {std::pair{q, 0}, {-q, 0}, {0, q}, {0, -q}})
            EXPECT_GT(rgba[(static_cast<std::size_t>(cy + dy) * W + cx + dx) * 4 + 3], 0) << dx << "," << dy;
    }
}

TEST(LiquidPass, BunchedDropsKeepTheBlurredOutline) {
    // A packed pool: its drops lie inside the body, so its outline is exactly the
    // blurred field's cut-off, as without any lone drops.
    LiquidPass pass;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) pass.Splat({300.0f + x * 8, 200.0f + y * 8}, 10);
    }
    // A drop falling well above it, on its own.
    pass.Splat({380, 400}, 10);
    pass.Filter(3, 0.6f);
    const LiquidLook look = BandedLook();
    std::vector<std::uint8_t> rgba(LiquidPass::Width * LiquidPass::Height * 4);
    pass.Shade(look, Color::White(), rgba.data(), LiquidPass::Width * 4);
    int lone = 0;
    for (int y = 0; y < LiquidPass::Height; ++y) {
        for (int x = 0; x < LiquidPass::Width; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(LiquidPass::Height - 1 - y) * LiquidPass::Width + x) * 4];
            const float v = pass.FieldAt(x, y);
            if (y * 4 > 340) {  // the lone drop's part of the picture
                lone += p[3] > 0;
                continue;
            }
            ASSERT_EQ(p[3] > 0, v >= look.alphaCutoff) << x << "," << y;
            if (v >= look.alphaCutoff + look.stroke + look.stroke2) {
                EXPECT_EQ(p[2], 255) << x << "," << y;
            } else if (v >= look.alphaCutoff) {
                EXPECT_EQ(p[2], 0) << "the rim stays a rim: " << x << "," << y;
            }
        }
    }
    EXPECT_GT(lone, 0) << "the lone drop above still shows";
    EXPECT_EQ(pass.DropCount(), 241u);
    pass.Clear();
    EXPECT_EQ(pass.DropCount(), 0u);
}

// The whole-image filter written plainly (every texel, clamped taps), to hold the pass's
// area-limited one against.
std::vector<float> WholeImageFilter(const std::vector<std::uint8_t>& source, int iterations, float spread) {
    constexpr int W = LiquidPass::Width, H = LiquidPass::Height;
    std::vector<float> field(static_cast<std::size_t>(W) * H), scratch(field.size());
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            unsigned sum = 0;
            for (int k = 0; k < 4; ++k) {
                for (int j = 0; j < 4; ++j) sum += source[static_cast<std::size_t>(y * 4 + k) * LiquidPass::SourceWidth + x * 4 + j];
            }
            field[static_cast<std::size_t>(y) * W + x] = static_cast<float>(sum) * (1.0f / (16.0f * 255.0f));
        }
    }
    auto at = [](const std::vector<float>& v, int x, int y) {
        return v[static_cast<std::size_t>(std::clamp(y, 0, H - 1)) * W + std::clamp(x, 0, W - 1)];
    };
    for (int i = 0; i < iterations; ++i) {
        const float d = spread * static_cast<float>(i) + 0.5f;
        const int k = static_cast<int>(std::floor(d));
        const float f = d - static_cast<float>(k), wNear = (1 - f) * 0.5f, wFar = f * 0.5f;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                scratch[static_cast<std::size_t>(y) * W + x] = wNear * (at(field, x - k, y) + at(field, x + k, y)) +
                                                              wFar * (at(field, x - k - 1, y) + at(field, x + k + 1, y));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                field[static_cast<std::size_t>(y) * W + x] = wNear * (at(scratch, x, y - k) + at(scratch, x, y + k)) +
                                                            wFar * (at(scratch, x, y - k - 1) + at(scratch, x, y + k + 1));
    }
    return field;
}

// The pass works only where the splats reach and clears only what it wrote last frame:
// frame after frame, the field must be what the whole-image filter makes of the same
// splats, and the picture what a fresh pass shades.
TEST(LiquidPass, AFrameAfterAnotherMatchesTheWholeImageFilter) {
    struct Splat {
        float x, y, radius;
    };
    struct Case {
        const char* name;
        std::vector<Splat> first, second;
    };
    const Case cases[] = {
        {"a pool, then a drop far away", {{300, 300, 12}, {315, 300, 12}, {330, 305, 12}}, {{600, 900, 10}}},
        {"at the corners", {{2, 2, 10}}, {{766, 1022, 10}, {0, 1020, 8}}},
        {"a pool, then nothing", {{384, 512, 30}}, {}},
        {"nothing, then a drop at the edge", {}, {{767, 500, 10}}},
    };
    constexpr int W = LiquidPass::Width * 2, H = LiquidPass::Height * 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiquidPass pass;
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(W) * H * 4, 0);
        const LiquidLook look = LiquidLook{};
        for (const Splat& s : c.first) pass.Splat({s.x, s.y}, s.radius);
        pass.Filter(3, 0.6f);
        pass.Shade(look, Color::White(), picture.data(), W * 4, 2);
        // The caller clears last frame's shaded area before the next frame.
        const PixelArea last = pass.ShadedArea();
        for (int y = last.y0; y <= last.y1; ++y)
            std::fill_n(picture.begin() + (static_cast<long>(y) * W + last.x0) * 4, last.Width() * 4, 0);

        pass.Clear();
        for (const Splat& s : c.second) pass.Splat({s.x, s.y}, s.radius);
        EXPECT_EQ(std::count_if(pass.Source().begin(), pass.Source().end(), [](std::uint8_t v) { return v != 0; }) > 0,
                  !c.second.empty())
            << "nothing of the first frame is left in the coverage";
        pass.Filter(3, 0.6f);
        pass.Shade(look, Color::White(), picture.data(), W * 4, 2);

        const std::vector<float> whole = WholeImageFilter(pass.Source(), 3, 0.6f);
        int differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) differing += std::abs(whole[i] - pass.Field()[i]) > 1e-6f;
        EXPECT_EQ(differing, 0) << "texels unlike the whole-image filter";

        LiquidPass fresh;
        std::vector<std::uint8_t> freshPicture(picture.size(), 0);
        for (const Splat& s : c.second) fresh.Splat({s.x, s.y}, s.radius);
        fresh.Filter(3, 0.6f);
        fresh.Shade(look, Color::White(), freshPicture.data(), W * 4, 2);
        EXPECT_TRUE(picture == freshPicture) << "the second frame's picture differs from a fresh pass's";
        EXPECT_EQ(pass.ShadedArea().Empty(), c.second.empty());
    }
}

}  // namespace

namespace {

// The stretched picture pixel by pixel as documented: the field sampled bilinearly at
// the pixel's centre, then the bands, with the cut-off softened over 0.04 either side.
std::array<std::uint8_t, 4> SampledPixel(const LiquidPass& pass, const LiquidLook& look, int x, int y, int scale) {
    const int outHeight = LiquidPass::Height * scale;
    const float step = 1.0f / static_cast<float>(scale);
    const float fx = std::clamp((static_cast<float>(x) + 0.5f) * step - 0.5f, 0.0f, LiquidPass::Width - 1.0f);
    const float fy = std::clamp((static_cast<float>(outHeight - 1 - y) + 0.5f) * step - 0.5f, 0.0f, LiquidPass::Height - 1.0f);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, LiquidPass::Width - 1), y1 = std::min(y0 + 1, LiquidPass::Height - 1);
    const float wx = fx - static_cast<float>(x0), wy = fy - static_cast<float>(y0);
    const float top = pass.FieldAt(x0, y0) + (pass.FieldAt(x1, y0) - pass.FieldAt(x0, y0)) * wx;
    const float bottom = pass.FieldAt(x0, y1) + (pass.FieldAt(x1, y1) - pass.FieldAt(x0, y1)) * wx;
    const float a = top + (bottom - top) * wy;
    constexpr float soften = 0.04f;
    const float edge1 = look.alphaCutoff + look.stroke, edge2 = edge1 + look.stroke2;
    Color c;
    if (a >= edge2) {
        c = look.mainColor;
    } else if (a >= edge1) {
        c = look.strokeColor2;
    } else if (a >= look.alphaCutoff - soften) {
        c = look.strokeColor;
    } else {
        return {0, 0, 0, 0};
    }
    std::array<std::uint8_t, 4> px{Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)};
    if (a < look.alphaCutoff + soften) {
        const float k = std::clamp((a - (look.alphaCutoff - soften)) / (2 * soften), 0.0f, 1.0f);
        px[3] = static_cast<std::uint8_t>(static_cast<float>(px[3]) * k + 0.5f);
    }
    return px;
}

TEST(LiquidPass, TheStretchedPictureIsTheSampledFieldEverywhere) {
    // Pools of faint drops (at or below the cut-off, so no drop gets a cone of its own):
    // their overlap builds a body, the bands and soft edges, with clear gaps inside the
    // shaded area. Every pixel, clear and body ones included, must be what sampling the
    // field gives, also where the field only just reaches the cut-off.
    struct Case {
        const char* name;
        LiquidLook look;
    };
    LiquidLook thin = BandedLook();
    thin.stroke = 0.01f;
    thin.stroke2 = 0.0f;  // the body starts inside the softened edge
    const Case cases[] = {{"banded", BandedLook()}, {"thin bands", thin}};
    constexpr int Scale = 2, W = LiquidPass::Width * Scale, H = LiquidPass::Height * Scale;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiquidPass pass;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 14; ++x) pass.Splat({200.0f + x * 9, 300.0f + y * 9}, 12, 0.5f);
        }
        for (int i = 0; i < 6; ++i) pass.Splat({480.0f + i * 14, 700.0f + i * 3}, 11, 0.45f);
        pass.Splat({150, 900}, 20, 0.5f);
        pass.Filter(3, 0.6f);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(W) * H * 4, 0);
        pass.Shade(c.look, Color::White(), rgba.data(), W * 4, Scale);
        int clear = 0, body = 0, differing = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * W + x) * 4];
                const auto want = SampledPixel(pass, c.look, x, y, Scale);
                clear += want[3] == 0;
                body += want[2] == 255 && want[3] == 255;
                if (!std::equal(want.begin(), want.end(), px)) {
                    if (++differing <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(body, 0) << "the pools build a body";
        EXPECT_GT(clear, 0);
    }
}

}  // namespace

#include "game/liquid/LiquidPass.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Game {

LiquidPass::LiquidPass()
    : source(static_cast<std::size_t>(SourceWidth) * SourceHeight, 0),
      field(static_cast<std::size_t>(Width) * Height, 0.0f),
      scratch(static_cast<std::size_t>(Width) * Height, 0.0f) {}

void PixelArea::Add(const PixelArea& other) {
    if (other.Empty()) return;
    if (Empty()) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

PixelArea PixelArea::Clamped(int width, int height) const {
    if (Empty()) return {};
    const PixelArea c{std::max(x0, 0), std::max(y0, 0), std::min(x1, width - 1), std::min(y1, height - 1)};
    return c.Empty() ? PixelArea{} : c;
}

void LiquidPass::Clear() {
    // Only the pixels the last frame's splats wrote can be non-zero.
    for (int y = splatArea.y0; y <= splatArea.y1; ++y) {
        std::uint8_t* row = source.data() + static_cast<std::size_t>(y) * SourceWidth;
        std::fill(row + splatArea.x0, row + splatArea.x1 + 1, 0);
    }
    splatArea = {};
    drops.clear();
}

namespace {
// Rim profile of a particle picture over the squared distance from the inner core
// (0) to the rim (1): a smoothstep in distance, tabulated so no pixel needs a sqrt.
struct RimTable {
    static constexpr int Size = 256;
    std::array<float, Size + 1> value{};
    static constexpr float InnerShare = 0.55f;  // solid core, as a share of the radius
    RimTable() {
        for (int i = 0; i <= Size; ++i) {
            const float d2 = InnerShare * InnerShare + (1 - InnerShare * InnerShare) * static_cast<float>(i) / Size;
            float t = 1.0f - (std::sqrt(d2) - InnerShare) / (1.0f - InnerShare);
            t = std::clamp(t, 0.0f, 1.0f);
            value[static_cast<std::size_t>(i)] = t * t * (3.0f - 2.0f * t);
        }
    }
};
const RimTable& Rim() {
    static const RimTable table;
    return table;
}
}  // namespace

void LiquidPass::Splat(Engine::Vector2 c, float radius, float alpha) {
    if (radius <= 0 || alpha <= 0) return;
    drops.push_back({c, radius, std::min(alpha, 1.0f)});
    const int y0 = std::max(0, static_cast<int>(std::floor(c.y - radius)));
    const int y1 = std::min(SourceHeight - 1, static_cast<int>(std::ceil(c.y + radius)));
    const float r2 = radius * radius;
    const float inner2 = r2 * RimTable::InnerShare * RimTable::InnerShare;
    const float rimScale = RimTable::Size / (r2 - inner2);
    const float a255 = std::clamp(alpha, 0.0f, 1.0f) * 255.0f;
    const unsigned coreA = static_cast<unsigned>(std::lround(a255));
    const auto& rim = Rim().value;
    for (int y = y0; y <= y1; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f) - c.y;
        const float dy2 = dy * dy;
        if (dy2 >= r2) continue;
        // Only the span of the row inside the disc is visited.
        const float half = std::sqrt(r2 - dy2);
        const int xs = std::max(0, static_cast<int>(std::ceil(c.x - half - 0.5f)));
        const int xe = std::min(SourceWidth - 1, static_cast<int>(std::floor(c.x + half - 0.5f)));
        if (xe < xs) continue;
        splatArea.Add({xs, y, xe, y});
        std::uint8_t* row = source.data() + static_cast<std::size_t>(y) * SourceWidth;
        for (int x = xs; x <= xe; ++x) {
            if (row[x] == 255) continue;  // already full: nothing can add to it (pools overlap a lot)
            const float dx = (static_cast<float>(x) + 0.5f) - c.x;
            const float d2 = dx * dx + dy2;
            unsigned a;
            if (d2 <= inner2) {
                a = coreA;
            } else {
                const int i = std::min(RimTable::Size, static_cast<int>((d2 - inner2) * rimScale));
                a = static_cast<unsigned>(a255 * rim[static_cast<std::size_t>(i)] + 0.5f);
            }
            // Alpha "over": a + under * (1 - a), in bytes.
            row[x] = static_cast<std::uint8_t>(a + (row[x] * (255u - a) + 127u) / 255u);
        }
    }
}

void LiquidPass::Downsample() {
    // Four bilinear taps at (+-1, +-1) source texels around the centre of each 4 x 4
    // block land on the corners between texel pairs, so together they are exactly the
    // average of the block.
    constexpr float scale = 1.0f / (16.0f * 255.0f);
    const PixelArea& a = fieldArea;
    for (int y = a.y0; y <= a.y1; ++y) {
        const std::uint8_t* rows[4];
        for (int k = 0; k < 4; ++k) rows[k] = source.data() + static_cast<std::size_t>(y * 4 + k) * SourceWidth;
        float* out = field.data() + static_cast<std::size_t>(y) * Width;
        for (int x = a.x0; x <= a.x1; ++x) {
            unsigned sum = 0;
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t* p = rows[k] + x * 4;
                sum += unsigned(p[0]) + p[1] + p[2] + p[3];
            }
            out[x] = static_cast<float>(sum) * scale;
        }
    }
}

void LiquidPass::BlurPass(float d) {
    // The four taps at (+-d, +-d) with bilinear filtering factor into the same 1D filter
    // along x and then y: the mean of linear samples at -d and +d. With d = k + f that is
    // weights (1-f)/2 at +-k and f/2 at +-(k+1). Edges clamp, as a clamped texture does.
    const int k = static_cast<int>(std::floor(d));
    const float f = d - static_cast<float>(k);
    const float wNear = (1.0f - f) * 0.5f, wFar = f * 0.5f;
    auto clampX = [](int x) { return std::clamp(x, 0, Width - 1); };
    auto clampY = [](int y) { return std::clamp(y, 0, Height - 1); };

    // Outside fieldArea both images are zero, which is what the whole-image pass would
    // find there too: the area already includes every texel the passes can reach.
    const PixelArea& a = fieldArea;
    for (int y = a.y0; y <= a.y1; ++y) {
        const float* in = field.data() + static_cast<std::size_t>(y) * Width;
        float* out = scratch.data() + static_cast<std::size_t>(y) * Width;
        const int safeStart = std::max(k + 1, a.x0), safeEnd = std::min(Width - k - 1, a.x1 + 1);
        for (int x = a.x0; x < std::min(safeStart, a.x1 + 1); ++x)
            out[x] = wNear * (in[clampX(x - k)] + in[clampX(x + k)]) + wFar * (in[clampX(x - k - 1)] + in[clampX(x + k + 1)]);
        for (int x = safeStart; x < safeEnd; ++x)  // the hot loop: no clamping, vectorises
            out[x] = wNear * (in[x - k] + in[x + k]) + wFar * (in[x - k - 1] + in[x + k + 1]);
        for (int x = std::max(safeEnd, safeStart); x <= a.x1; ++x)
            out[x] = wNear * (in[clampX(x - k)] + in[clampX(x + k)]) + wFar * (in[clampX(x - k - 1)] + in[clampX(x + k + 1)]);
    }
    for (int y = a.y0; y <= a.y1; ++y) {
        const float* nearA = scratch.data() + static_cast<std::size_t>(clampY(y - k)) * Width;
        const float* nearB = scratch.data() + static_cast<std::size_t>(clampY(y + k)) * Width;
        const float* farA = scratch.data() + static_cast<std::size_t>(clampY(y - k - 1)) * Width;
        const float* farB = scratch.data() + static_cast<std::size_t>(clampY(y + k + 1)) * Width;
        float* out = field.data() + static_cast<std::size_t>(y) * Width;
        for (int x = a.x0; x <= a.x1; ++x) out[x] = wNear * (nearA[x] + nearB[x]) + wFar * (farA[x] + farB[x]);
    }
}

void LiquidPass::Filter(int iterations, float blurSpread) {
    // Clear what the previous frame left in the field and between the blur's halves.
    for (int y = fieldArea.y0; y <= fieldArea.y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * Width;
        std::fill(field.begin() + static_cast<long>(row + fieldArea.x0), field.begin() + static_cast<long>(row + fieldArea.x1 + 1), 0.0f);
        std::fill(scratch.begin() + static_cast<long>(row + fieldArea.x0), scratch.begin() + static_cast<long>(row + fieldArea.x1 + 1), 0.0f);
    }
    fieldArea = {};
    if (splatArea.Empty()) return;
    // Each pass at distance d = k + f reaches k + 1 texels further; one more texel of
    // margin keeps the area's border at zero.
    int reach = 1;
    for (int i = 0; i < iterations; ++i) reach += static_cast<int>(std::floor(std::abs(blurSpread * static_cast<float>(i) + 0.5f))) + 1;
    fieldArea = PixelArea{splatArea.x0 / 4 - reach, splatArea.y0 / 4 - reach, splatArea.x1 / 4 + reach,
                          splatArea.y1 / 4 + reach}
                    .Clamped(Width, Height);
    Downsample();
    for (int i = 0; i < iterations; ++i) BlurPass(blurSpread * static_cast<float>(i) + 0.5f);
}

void LiquidPass::Shade(const LiquidLook& look, Engine::Color tint, std::uint8_t* rgba, int pitch, int scale) {
    auto bytes = [&](Engine::Color c) {
        const Engine::Color t = c * tint;
        return std::array<std::uint8_t, 4>{Engine::Color::ToByte(t.r), Engine::Color::ToByte(t.g),
                                           Engine::Color::ToByte(t.b), Engine::Color::ToByte(t.a)};
    };
    const auto body = bytes(look.mainColor);
    const auto band1 = bytes(look.strokeColor);
    const auto band2 = bytes(look.strokeColor2);
    const float edge1 = look.alphaCutoff + look.stroke;
    const float edge2 = edge1 + look.stroke2;
    scale = std::max(scale, 1);
    // At scale 1 the cut-off is a hard step; larger pictures soften it over this width.
    const float soften = scale > 1 ? 0.04f : 0.0f;
    const int outWidth = Width * scale, outHeight = Height * scale;
    const float step = 1.0f / static_cast<float>(scale);

    auto write = [&](std::uint8_t* px, float a) {
        const std::array<std::uint8_t, 4>* c = nullptr;
        if (a >= edge2) {
            c = &body;
        } else if (a >= edge1) {
            c = &band2;
        } else if (a >= look.alphaCutoff - soften) {
            c = &band1;
        }
        if (!c) {
            px[0] = px[1] = px[2] = px[3] = 0;
            return;
        }
        px[0] = (*c)[0];
        px[1] = (*c)[1];
        px[2] = (*c)[2];
        px[3] = (*c)[3];
        if (a < look.alphaCutoff + soften && soften > 0) {
            const float k = std::clamp((a - (look.alphaCutoff - soften)) / (2 * soften), 0.0f, 1.0f);
            px[3] = static_cast<std::uint8_t>(static_cast<float>(px[3]) * k + 0.5f);
        }
    };
    // The field at a point in field texels (bilinear, clamped to the edge).
    auto sample = [&](float fx, float fy) {
        fx = std::clamp(fx, 0.0f, Width - 1.0f);
        fy = std::clamp(fy, 0.0f, Height - 1.0f);
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const int x1 = std::min(x0 + 1, Width - 1), y1 = std::min(y0 + 1, Height - 1);
        const float wx = fx - static_cast<float>(x0), wy = fy - static_cast<float>(y0);
        const float* r0 = field.data() + static_cast<std::size_t>(y0) * Width;
        const float* r1 = field.data() + static_cast<std::size_t>(y1) * Width;
        const float bottom = r0[x0] + (r0[x1] - r0[x0]) * wx;
        const float top = r1[x0] + (r1[x1] - r1[x0]) * wx;
        return bottom + (top - bottom) * wy;
    };
    // Output pixel -> field texel coordinates (output row 0 is the top of the picture).
    auto fieldX = [&](int x) { return (static_cast<float>(x) + 0.5f) * step - 0.5f; };
    auto fieldY = [&](int y) { return (static_cast<float>(outHeight - 1 - y) + 0.5f) * step - 0.5f; };

    // The picture's pixels that can see a texel of the field's area: sampling blends at
    // most the two texels either side.
    const PixelArea& f = fieldArea;
    shadedArea = {};
    if (look.alphaCutoff - soften <= 0) {
        shadedArea = {0, 0, outWidth - 1, outHeight - 1};  // even an empty field is coloured
    } else if (!f.Empty()) {
        shadedArea = PixelArea{scale * (f.x0 - 1), outHeight - scale * (f.y1 + 2), scale * (f.x1 + 2) - 1,
                               outHeight - 1 - scale * (f.y0 - 1)}
                         .Clamped(outWidth, outHeight);
    }
    // Lone drops. The visible part of a picture: its solid core and the inner half of
    // its soft rim.
    constexpr float VisibleShare = (1.0f + RimTable::InnerShare) * 0.5f;
    const float cutoff = look.alphaCutoff;
    // The cone is whole while the blurred centre is below the cut-off and gone once the
    // centre reaches the first band's inner edge.
    const float fade = std::max(look.stroke, 0.02f);
    // Source pixels -> field texels: texel x covers source pixels 4x .. 4x + 4.
    auto toField = [](float source) { return source * 0.25f - 0.5f; };
    auto toOutX = [&](float f) { return (f + 0.5f) * static_cast<float>(scale) - 0.5f; };
    auto toOutY = [&](float f) { return static_cast<float>(outHeight - 1) - ((f + 0.5f) * static_cast<float>(scale) - 0.5f); };
    struct Box {
        int x0, y0, x1, y1;
    };
    cones.resize(static_cast<std::size_t>(outWidth) * outHeight, 0.0f);
    // Every cone is gathered first (the larger value wins where two overlap), then each
    // covered pixel is shaded once and its cone value cleared for the next frame.
    auto forEachCone = [&](auto&& visit) {
        for (const Drop& d : drops) {
            if (d.alpha <= cutoff) continue;  // too faint for the cut-off: unseen, as in a body
            const float cx = toField(d.centre.x), cy = toField(d.centre.y);
            const float strength = std::clamp((cutoff + fade - sample(cx, cy)) / fade, 0.0f, 1.0f);
            const float peak = d.alpha * strength;
            if (peak <= cutoff) continue;
            // Linear from the alpha at the centre through the cut-off at the visible radius.
            const float visible = d.radius * 0.25f * VisibleShare;
            const float reach = visible / (1.0f - cutoff / d.alpha);
            const float ox = toOutX(cx), oy = toOutY(cy), outReach = reach * static_cast<float>(scale);
            const Box box{std::max(0, static_cast<int>(std::floor(ox - outReach))),
                          std::max(0, static_cast<int>(std::floor(oy - outReach))),
                          std::min(outWidth - 1, static_cast<int>(std::ceil(ox + outReach))),
                          std::min(outHeight - 1, static_cast<int>(std::ceil(oy + outReach)))};
            visit(box, ox, oy, peak, d.alpha / outReach);
        }
    };
    // Sorting texels for the sampled picture (see the row loop below).
    constexpr std::uint8_t KindClear = 0, KindBody = 1, KindMixed = 2;
    constexpr float margin = 1e-5f;
    const float clearBelow = look.alphaCutoff - soften - margin;
    const float bodyFrom = edge2 + margin;
    // The body's colour goes unsoftened only above the softened band.
    const bool bodyFast = edge2 >= look.alphaCutoff + soften;
    constexpr std::array<std::uint8_t, 4> clear{0, 0, 0, 0};
    // The lone drops' cones may reach past the field's area.
    forEachCone([&](const Box& b, float, float, float, float) { shadedArea.Add({b.x0, b.y0, b.x1, b.y1}); });
    // Where each picture column samples the field: the texel on its left and the weight of
    // the one on its right (the same on every row).
    if (scale > 1 && !shadedArea.Empty()) {
        columns.resize(static_cast<std::size_t>(outWidth));
        weights.resize(static_cast<std::size_t>(outWidth));
        for (int x = 0; x < outWidth; ++x) {
            const float fx = std::clamp(fieldX(x), 0.0f, Width - 1.0f);
            columns[static_cast<std::size_t>(x)] = static_cast<int>(fx);
            weights[static_cast<std::size_t>(x)] = fx - static_cast<float>(static_cast<int>(fx));
        }
    }
    for (int y = shadedArea.y0; y <= shadedArea.y1; ++y) {
        // The texture's first row is the top of the picture; the field's is the bottom.
        const float fy = std::clamp(fieldY(y), 0.0f, Height - 1.0f);
        const int y0 = static_cast<int>(fy);
        const int y1 = std::min(y0 + 1, Height - 1);
        const float wy = fy - static_cast<float>(y0);
        const float* r0 = field.data() + static_cast<std::size_t>(y0) * Width;
        const float* r1 = field.data() + static_cast<std::size_t>(y1) * Width;
        std::uint8_t* out = rgba + static_cast<std::size_t>(y) * pitch;
        if (scale == 1) {
            for (int x = shadedArea.x0; x <= shadedArea.x1; ++x) write(out + x * 4, r0[x]);
            continue;
        }
        // Each texel pair of the two rows is sorted once: all clear, all body, or mixed.
        // A pixel between two clear (or two body) texels needs no sampling: the blend of
        // values all below the cut-off (or above the body's edge) stays there. The margin
        // covers the rounding of the blend.
        const int tx0 = columns[static_cast<std::size_t>(shadedArea.x0)];
        const int tx1 = std::min(columns[static_cast<std::size_t>(shadedArea.x1)] + 1, Width - 1);
        for (int t = tx0; t <= tx1; ++t) {
            const float lo = std::min(r0[t], r1[t]), hi = std::max(r0[t], r1[t]);
            kinds[static_cast<std::size_t>(t)] = hi < clearBelow ? KindClear : (bodyFast && lo >= bodyFrom ? KindBody : KindMixed);
        }
        // And each texel with its right-hand neighbour: the kind of the pixels between them.
        for (int t = tx0; t <= tx1; ++t) {
            const std::uint8_t k = kinds[static_cast<std::size_t>(t)];
            pairs[static_cast<std::size_t>(t)] = k == kinds[static_cast<std::size_t>(std::min(t + 1, Width - 1))] ? k : KindMixed;
        }
        for (int x = shadedArea.x0; x <= shadedArea.x1;) {
            const int x0 = columns[static_cast<std::size_t>(x)];
            const std::uint8_t kind = pairs[static_cast<std::size_t>(x0)];
            if (kind == KindMixed) {
                const int x1 = std::min(x0 + 1, Width - 1);
                const float wx = weights[static_cast<std::size_t>(x)];
                const float top = r0[x0] + (r0[x1] - r0[x0]) * wx;
                const float bottom = r1[x0] + (r1[x1] - r1[x0]) * wx;
                write(out + x * 4, top + (bottom - top) * wy);
                ++x;
                continue;
            }
            // A run of clear (or body) pixels at once.
            int end = x + 1;
            while (end <= shadedArea.x1 && pairs[static_cast<std::size_t>(columns[static_cast<std::size_t>(end)])] == kind) ++end;
            const std::uint8_t* colour = kind == KindClear ? clear.data() : body.data();
            for (std::uint8_t* p = out + x * 4; p < out + end * 4; p += 4) std::copy_n(colour, 4, p);
            x = end;
        }
    }

    forEachCone([&](const Box& b, float ox, float oy, float peak, float slope) {
        for (int y = b.y0; y <= b.y1; ++y) {
            float* row = cones.data() + static_cast<std::size_t>(y) * outWidth;
            const float dy = static_cast<float>(y) - oy;
            for (int x = b.x0; x <= b.x1; ++x) {
                const float dx = static_cast<float>(x) - ox;
                row[x] = std::max(row[x], peak - slope * std::sqrt(dx * dx + dy * dy));
            }
        }
    });
    forEachCone([&](const Box& b, float, float, float, float) {
        for (int y = b.y0; y <= b.y1; ++y) {
            float* row = cones.data() + static_cast<std::size_t>(y) * outWidth;
            std::uint8_t* out = rgba + static_cast<std::size_t>(y) * pitch;
            for (int x = b.x0; x <= b.x1; ++x) {
                if (row[x] <= 0) continue;  // no cone here, or shaded already
                const float a = std::max(row[x], sample(fieldX(x), fieldY(y)));
                row[x] = 0;
                write(out + x * 4, a);
            }
        }
    });
}

}  // namespace Game

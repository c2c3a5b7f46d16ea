#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"

namespace Engine {
namespace {
constexpr int MaxTilesPerSegment = 4096;
Vector2 Normal(Vector2 direction) { return {-direction.y, direction.x}; }
}  // namespace

void LineRenderer::SetPositionCount(int count) {
    count = std::max(count, 0);
    const Vector3 fill = positions.empty() ? Vector3{} : positions.back();
    positions.resize(static_cast<std::size_t>(count), fill);
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return {};
    return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= PositionCount()) return;
    positions[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::WorldPoints(std::vector<Vector2>& out) const {
    out.clear();
    const Matrix3x4* m = (!useWorldSpace && transform()) ? &transform()->LocalToWorldMatrix() : nullptr;
    for (const Vector3& p : positions) {
        const Vector2 w = m ? Vector2(m->MultiplyPoint(p)) : Vector2(p);
        // Repeated points would give no direction for the joints.
        if (!out.empty() && (w - out.back()).SqrMagnitude() < 1e-12f) continue;
        out.push_back(w);
    }
}

std::optional<Rect> LineRenderer::Bounds() const {
    WorldPoints(world);
    if (world.size() < 2) return std::nullopt;
    Rect box = BoundsOf(world.data(), world.size());
    // Mitred corners reach at most twice the width out (the mitre is capped).
    const float grow = std::max(std::abs(startWidth), std::abs(endWidth)) * 2;
    return Rect{box.x - grow, box.y - grow, box.width + 2 * grow, box.height + 2 * grow};
}

void LineRenderer::Draw(Painter& painter) {
    WorldPoints(world);
    const std::size_t n = world.size();
    if (n < 2) return;

    distances.resize(n);
    distances[0] = 0;
    for (std::size_t i = 1; i < n; ++i) distances[i] = distances[i - 1] + Vector2::Distance(world[i - 1], world[i]);
    const float total = distances.back();
    if (total <= 0) return;

    // Left and right edge of the strip at every point, mitred at the joints.
    lefts.resize(n);
    rights.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float halfWidth = Lerp(startWidth, endWidth, distances[i] / total) * 0.5f;
        Vector2 offset;
        if (i == 0) {
            offset = Normal((world[1] - world[0]).Normalized()) * halfWidth;
        } else if (i == n - 1) {
            offset = Normal((world[i] - world[i - 1]).Normalized()) * halfWidth;
        } else {
            const Vector2 in = Normal((world[i] - world[i - 1]).Normalized());
            const Vector2 out = Normal((world[i + 1] - world[i]).Normalized());
            const Vector2 sum = in + out;
            if (sum.SqrMagnitude() < 1e-6f) {
                offset = in * halfWidth;  // the line turns straight back
            } else {
                const Vector2 miter = sum.Normalized();
                // Capped so a sharp corner does not throw a long spike.
                offset = miter * (halfWidth / std::max(Vector2::Dot(miter, in), 0.5f));
            }
        }
        lefts[i] = world[i] + offset;
        rights[i] = world[i] - offset;
    }

    Texture* texture = material ? material->mainTexture().get() : nullptr;
    const Color tint = MaterialColor();
    vertices.clear();
    indices.clear();
    auto piece = [&](std::size_t i, float a, float b, float ua, float ub) {
        // The part of segment i from fraction a to b, texture u from ua to ub.
        // Whole-segment ends are taken as they are, so neighbours share exact corners.
        auto at = [](const std::vector<Vector2>& side, std::size_t k, float f) {
            return f <= 0 ? side[k] : f >= 1 ? side[k + 1] : Vector2::Lerp(side[k], side[k + 1], f);
        };
        const Vector2 la = at(lefts, i, a), lb = at(lefts, i, b);
        const Vector2 ra = at(rights, i, a), rb = at(rights, i, b);
        const float da = Lerp(distances[i], distances[i + 1], a) / total;
        const float db = Lerp(distances[i], distances[i + 1], b) / total;
        const Color ca = Color::Lerp(startColor, endColor, da) * tint, cb = Color::Lerp(startColor, endColor, db) * tint;
        const int base = static_cast<int>(vertices.size());
        vertices.push_back({la, ca, {ua, 0}});
        vertices.push_back({lb, cb, {ub, 0}});
        vertices.push_back({rb, cb, {ub, 1}});
        vertices.push_back({ra, ca, {ua, 1}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    };

    const float segments = static_cast<float>(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!texture) {
            piece(i, 0, 1, 0, 0);
            continue;
        }
        switch (textureMode) {
            case LineTextureMode::Stretch:
                piece(i, 0, 1, distances[i] / total, distances[i + 1] / total);
                break;
            case LineTextureMode::DistributePerSegment:
                piece(i, 0, 1, static_cast<float>(i) / segments, static_cast<float>(i + 1) / segments);
                break;
            case LineTextureMode::RepeatPerSegment:
                piece(i, 0, 1, 0, 1);
                break;
            case LineTextureMode::Tile: {
                // Cut at every whole tile so each piece maps into 0..1 of the texture
                // (texture wrapping is not available on every renderer).
                const float scale = textureScale > 0 ? textureScale : 1;
                const float u0 = distances[i] * scale, u1 = distances[i + 1] * scale;
                const float span = u1 - u0;
                float u = u0;
                for (int tiles = 0; u < u1 && tiles < MaxTilesPerSegment; ++tiles) {
                    const float tile = std::floor(u);
                    const float next = std::min(tile + 1, u1);
                    piece(i, (u - u0) / span, (next - u0) / span, u - tile, next - tile);
                    u = next;
                }
                break;
            }
        }
    }
    // Round joins: a small disc over every inner point. The software rasteriser can leave
    // a pixel column of background along the seam where two segments meet, which made
    // a stroke look dashed; the disc covers the seam. Plain lines only: a textured line's
    // pattern (dashes) must not be painted over.
    if (!texture) {
        constexpr int JoinSides = 10;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const float along = distances[i] / total;
            const float radius = Lerp(startWidth, endWidth, along) * 0.5f;
            const Color c = Color::Lerp(startColor, endColor, along) * tint;
            const int centre = static_cast<int>(vertices.size());
            vertices.push_back({world[i], c, {0, 0}});
            for (int k = 0; k < JoinSides; ++k) {
                const float angle = 360.0f * Deg2Rad * static_cast<float>(k) / JoinSides;
                vertices.push_back({world[i] + Vector2{std::cos(angle), std::sin(angle)} * radius, c, {0, 0}});
                for (int v : {0, k + 1, (k + 1) % JoinSides + 1}) indices.push_back(centre + v);
            }
        }
    }
    painter.DrawTriangles(vertices, indices, texture, MaterialBlend());
}

namespace {
LineTextureMode ParseTextureMode(FieldReader& f) {
    const std::string text = f.String("textureMode", "Stretch");
    if (text == "Stretch") return LineTextureMode::Stretch;
    if (text == "Tile") return LineTextureMode::Tile;
    if (text == "DistributePerSegment") return LineTextureMode::DistributePerSegment;
    if (text == "RepeatPerSegment") return LineTextureMode::RepeatPerSegment;
    f.Fail("textureMode", "expected Stretch, Tile, DistributePerSegment or RepeatPerSegment");
}
}  // namespace

INKBLOOM_REGISTER_COMPONENT(LineRenderer, [](LineRenderer& r, FieldReader& f) {
    Renderer::ReadCommonFields(r, f);
    r.useWorldSpace = f.Bool("useWorldSpace", r.useWorldSpace);
    if (f.Has("width")) r.SetWidth(f.Float("width", r.startWidth));
    r.startWidth = f.Float("startWidth", r.startWidth);
    r.endWidth = f.Float("endWidth", r.endWidth);
    if (f.Has("color")) r.SetColor(f.ColorValue("color", r.startColor));
    r.startColor = f.ColorValue("startColor", r.startColor);
    r.endColor = f.ColorValue("endColor", r.endColor);
    if (f.Has("textureMode")) r.textureMode = ParseTextureMode(f);
    r.textureScale = f.Float("textureScale", r.textureScale);
    if (f.Has("positions")) {
        std::vector<Vector3> points;
        for (Vector2 p : f.Vector2List("positions")) points.emplace_back(p);
        r.SetPositions(points);
    }
});

}  // namespace Engine

/*
 * Draws a rectangle placed by the object's transform, either as one textured quad or as a list of
 * parts cut from it. Bounds and Draw both take their corners from Corners, so they agree on the
 * placement, and both do nothing useful without a transform.
 */
#include "engine/render/MeshQuadRenderer.h"

#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/render/Painter.h"

namespace Engine {

// The renderer's own texture wins over the material's. The pointer is borrowed: it lasts only
// while the renderer or material keeps that texture.
Texture* MeshQuadRenderer::ShownTexture() const {
    if (texture) return texture.get();
    return material ? material->mainTexture().get() : nullptr;
}

bool MeshQuadRenderer::Corners(Vector2 (&out)[4]) const {
    if (!transform()) return false;
    QuadCorners(*transform(), size, pivot, out);
    return true;
}

std::optional<Rect> MeshQuadRenderer::Bounds() const {
    Vector2 corners[4];
    if (!Corners(corners)) return std::nullopt;
    return BoundsOf(corners, 4);
}

void MeshQuadRenderer::Draw(Painter& painter) {
    Vector2 corners[4];
    if (!Corners(corners)) return;
    // White leaves the texture's colours as they are, so neither the renderer's colour nor the
    // material's is applied on top.
    const Color tint = colourInTexture ? Color::White() : color * MaterialColor();
    if (parts.empty()) {
        painter.DrawQuad(corners, tint, ShownTexture(), uvRect, MaterialBlend());
        return;
    }
    // Corners are bottom-left, bottom-right, top-right, top-left.
    const Vector2 origin = corners[3], across = corners[2] - corners[3], down = corners[0] - corners[3];
    // Maps fractions of the quad to a point, s rightwards and t downwards from the top-left
    // corner, so parts follow its rotation and scale. A place of {0.5, 0, 0.5, 0.5} covers the
    // top-right quarter.
    auto at = [&](float s, float t) { return origin + across * s + down * t; };
    for (const Part& part : parts) {
        const Rect& p = part.place;
        const Vector2 quad[4] = {at(p.x, p.y + p.height), at(p.x + p.width, p.y + p.height), at(p.x + p.width, p.y),
                                 at(p.x, p.y)};
        painter.DrawQuad(quad, tint, ShownTexture(), part.uv, MaterialBlend());
    }
}

INKBLOOM_REGISTER_COMPONENT(MeshQuadRenderer, [](MeshQuadRenderer& r, FieldReader& f) {
    Renderer::ReadCommonFields(r, f);
    r.size = f.Vector2Value("size", r.size);
    r.pivot = f.Vector2Value("pivot", r.pivot);
    r.color = f.ColorValue("color", r.color);
    if (f.Has("uvRect")) {
        const auto values = f.FloatList("uvRect");
        if (values.size() != 4) f.Fail("uvRect", "expected [x, y, width, height] in 0..1");
        r.uvRect = {values[0], values[1], values[2], values[3]};
    }
    if (f.Has("texture")) r.texture = Texture::Load(f.String("texture", ""));
});

}  // namespace Engine

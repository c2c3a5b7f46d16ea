/*
 * Places a sprite in the world through its object's transform, and reads its settings from
 * templates. Bounds and Draw both get their corners from Corners, so the area tested for
 * visibility is the area drawn. Without a sprite or a transform, Bounds gives nullopt and Draw
 * does nothing.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/render/Painter.h"

namespace Engine {

bool SpriteRenderer::Corners(Vector2 (&out)[4]) const {
    if (!sprite || !transform()) return false;
    QuadCorners(*transform(), sprite->Size(), sprite->Pivot(), out);
    return true;
}

std::optional<Rect> SpriteRenderer::Bounds() const {
    Vector2 corners[4];
    if (!Corners(corners)) return std::nullopt;
    return BoundsOf(corners, 4);
}

void SpriteRenderer::Draw(Painter& painter) {
    Vector2 corners[4];
    if (!Corners(corners)) return;
    Rect uv = sprite->UVRect();
    // Mirroring swaps the texture edges and leaves the corners alone, so Bounds is unaffected and
    // the picture turns over within its own rectangle, even with an off-centre pivot. For example,
    // x 0.25 with width 0.5 becomes x 0.75 with width -0.5.
    if (flipX) {
        uv.x += uv.width;
        uv.width = -uv.width;
    }
    if (flipY) {
        uv.y += uv.height;
        uv.height = -uv.height;
    }
    painter.DrawQuad(corners, color * MaterialColor(), sprite->GetTexture().get(), uv, MaterialBlend());
}

namespace {
// "sprite": a picture path, or {"texture": path, "rect": [x, y, w, h], "pivot": [x, y],
// "pixelsPerUnit": n} for part of a sheet.
std::shared_ptr<Sprite> ReadSprite(FieldReader& f) {
    const nlohmann::json* raw = f.Raw("sprite");
    if (!raw || raw->is_null()) return nullptr;
    // A plain path shares the cached sprite; the object form below makes a new Sprite each time,
    // though its texture still comes from the texture cache.
    if (raw->is_string()) return Sprite::Load(raw->get<std::string>());
    if (!raw->is_object() || !raw->contains("texture")) f.Fail("sprite", "expected a path or {\"texture\": path, ...}");
    FieldReader inner(*raw, f.Where() + ": sprite");
    auto texture = Texture::Load(inner.String("texture", ""));
    // Texture::Load hands back the placeholder when a picture is missing, so there is a size to
    // read here. Without "rect" the whole texture is used.
    Rect rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    if (inner.Has("rect")) {
        const auto values = inner.FloatList("rect");
        if (values.size() != 4) inner.Fail("rect", "expected [x, y, width, height] in pixels");
        rect = {values[0], values[1], values[2], values[3]};
    }
    const Vector2 pivot = inner.Vector2Value("pivot", {0.5f, 0.5f});
    const float ppu = inner.Float("pixelsPerUnit", Sprite::DefaultPixelsPerUnit);
    inner.Finish();
    return Sprite::Create(texture, rect, pivot, ppu);
}
}  // namespace

INKBLOOM_REGISTER_COMPONENT(SpriteRenderer, [](SpriteRenderer& r, FieldReader& f) {
    Renderer::ReadCommonFields(r, f);
    // Unlike the fields below, which keep their value when absent, a missing or null "sprite"
    // leaves the renderer with none.
    r.sprite = ReadSprite(f);
    r.color = f.ColorValue("color", r.color);
    r.flipX = f.Bool("flipX", r.flipX);
    r.flipY = f.Bool("flipY", r.flipY);
    if (f.Has("drawMode") && f.String("drawMode", "Simple") != "Simple") f.Fail("drawMode", "only \"Simple\" is drawn");
});

}  // namespace Engine

// A picture cut from a texture, placed in the world: a pixel rectangle of the texture
// (origin top-left, y down, as in the image file), a pivot (0,0 = bottom-left of the
// picture, 0.5,0.5 = its centre) and the number of texture pixels per world unit.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace Engine {

class Sprite {
public:
    static constexpr float DefaultPixelsPerUnit = 100;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect pixelRect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = DefaultPixelsPerUnit);
    // The whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);
    // The whole picture "<path>.png", through the cache (a placeholder if missing).
    static std::shared_ptr<Sprite> Load(std::string_view path);
    static void ClearCache();

    const std::shared_ptr<Texture>& GetTexture() const { return texture; }
    const Rect& PixelRect() const { return rect; }
    Vector2 Pivot() const { return pivot; }
    float PixelsPerUnit() const { return pixelsPerUnit; }
    const std::string& Name() const { return texture ? texture->Name() : noName; }

    // Size in world units.
    Vector2 Size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
    // The pixel rectangle in texture coordinates 0..1 (origin top-left).
    Rect UVRect() const;

    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit);

private:
    static inline const std::string noName;
    std::shared_ptr<Texture> texture;
    Rect rect;
    Vector2 pivot;
    float pixelsPerUnit;
};

}  // namespace Engine

// Draws a sprite (or a plain colour when there is none) in its rectangle.
//   Simple: the sprite stretched over the rectangle (or fitted, with preserveAspect).
//   Sliced: nine pieces; the border (in sprite pixels = canvas units) keeps its size, so
//           rounded panels and pill buttons stay round at any size.
//   Filled: only fillAmount (0..1) of it, cut horizontally, vertically or as a clock hand
//           (Radial360) starting at fillOrigin.
#pragma once

#include <memory>

#include "engine/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom,
    // 1 right, 2 top, 3 left.
    using FillOrigin = int;
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
    };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    Border border;

    // Loads "Texture/..." through the sprite cache (a placeholder when missing).
    void SetSprite(std::string_view path);
    // Makes the rectangle the sprite's size in pixels.
    void SetNativeSize();

    void Draw(UIDrawContext& context) override;

private:
    Rect DrawRectangle() const;  // the rectangle after preserveAspect
    void DrawSliced(UIDrawContext& context, const Rect& r, Color tint, Texture* texture, const Rect& uv);
    void DrawFilled(UIDrawContext& context, const Rect& r, Color tint, Texture* texture, const Rect& uv);
};

}  // namespace Engine

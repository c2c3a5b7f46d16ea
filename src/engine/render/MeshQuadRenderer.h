// A rectangle of a given world size at its object's place, showing `texture` (or, if
// none, the material's "_MainTex"; a plain colour without either), tinted by `color`
// times the material's "_Color". Shows render and streaming textures (the liquid).
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace Engine {

class MeshQuadRenderer : public Renderer {
public:
    Vector2 size{1, 1};           // world units before the object's scale
    Vector2 pivot{0.5f, 0.5f};    // 0,0 = bottom-left corner at the object's position
    Color color = Color::White();
    // The texture already carries the colours (the liquid shades the water colour in):
    // drawn untinted, `color` and "_Color" are left to the texture's maker.
    bool colourInTexture = false;
    Rect uvRect{0, 0, 1, 1};      // part of the texture shown (origin top-left)
    std::shared_ptr<Texture> texture;
    // For a picture that is mostly clear (the liquid): the parts of it that have content,
    // drawn instead of the whole quad, so the clear rest costs no blending. Each is a part
    // of the texture (`uv`, origin top-left as `uvRect`) and its place on the quad
    // (`place`: 0..1 across from the left and down from the top). Empty: the whole quad.
    struct Part {
        Rect uv;
        Rect place;
    };
    std::vector<Part> parts;

    // What it shows now: `texture`, else the material's "_MainTex".
    Texture* ShownTexture() const;

    std::optional<Rect> Bounds() const override;
    void Draw(Painter& painter) override;
    std::string TypeName() const override { return "MeshQuadRenderer"; }

private:
    bool Corners(Vector2 (&out)[4]) const;
};

}  // namespace Engine

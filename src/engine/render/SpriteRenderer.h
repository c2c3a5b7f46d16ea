// Draws a sprite at its object's place, turned and scaled with it, tinted by `color`
// times the material's "_Color".
#pragma once

#include <memory>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace Engine {

enum class SpriteDrawMode { Simple };

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;

    std::optional<Rect> Bounds() const override;
    void Draw(Painter& painter) override;
    std::string TypeName() const override { return "SpriteRenderer"; }

private:
    // World corners: bottom-left, bottom-right, top-right, top-left.
    bool Corners(Vector2 (&out)[4]) const;
};

}  // namespace Engine

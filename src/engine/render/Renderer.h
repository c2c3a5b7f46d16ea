// Base of everything a camera draws in the world. Cameras draw renderers on layers in
// their culling mask, sorted by sortingLayer, then sortingOrder, then creation order
// (later on top); renderers whose bounds are out of view are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Material.h"

namespace Engine {

class FieldReader;
class Painter;

class Renderer : public Component {
public:
    ~Renderer() override;

    int sortingLayer = 0;
    int sortingOrder = 0;
    // Shared: every renderer holding the same material follows its changes.
    std::shared_ptr<Material> material;

    // The world rectangle covered this frame; nullopt when there is nothing to draw.
    virtual std::optional<Rect> Bounds() const = 0;
    // Draws in world coordinates: the painter maps them to the camera's target.
    virtual void Draw(Painter& painter) = 0;

    std::uint64_t CreationIndex() const { return creationIndex; }

    // The material's "_Color" (white without one) and blend mode.
    Color MaterialColor() const { return material ? material->color() : Color::White(); }
    BlendMode MaterialBlend() const { return material ? material->blendMode : BlendMode::Alpha; }

    // Every renderer that exists, in creation order; for the render pipeline.
    static const std::vector<Renderer*>& Registry();

    // Fields every renderer reads from templates: sortingLayer, sortingOrder, material
    // (a material resource path, or an inline material object).
    static void ReadCommonFields(Renderer& renderer, FieldReader& fields);

protected:
    Renderer();

private:
    std::uint64_t creationIndex;
};

// Bounding box of points (for renderers' Bounds).
Rect BoundsOf(const Vector2* points, std::size_t count);

class Transform;
// World corners (bottom-left, bottom-right, top-right, top-left) of a rectangle of
// `size` world units placed on a transform at its `pivot` (0,0 = bottom-left).
void QuadCorners(const Transform& transform, Vector2 size, Vector2 pivot, Vector2 (&out)[4]);

}  // namespace Engine

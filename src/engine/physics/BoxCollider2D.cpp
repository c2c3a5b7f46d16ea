#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/physics/PhysicsFields.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(BoxCollider2D, [](BoxCollider2D& c, FieldReader& f) {
    PhysicsFields::ReadColliderFields(c, f);
    c.SetSize(f.Vector2Value("size", c.Size()));
});

void BoxCollider2D::SetSize(Vector2 value) {
    value = {std::fabs(value.x), std::fabs(value.y)};
    if (size == value) return;
    size = value;
    ShapeChanged();
}

void BoxCollider2D::BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const {
    // Half axes in the body's frame. Drawn line pieces can be a fraction of a pixel long:
    // keep each axis at least a slop wide so Box2D gets a real box, never a sliver.
    constexpr float minHalf = b2_linearSlop;
    Vector2 ax = toBody.Vector({size.x * 0.5f, 0});
    Vector2 ay = toBody.Vector({0, size.y * 0.5f});
    const float lx = ax.Magnitude(), ly = ay.Magnitude();
    if (lx < minHalf) {
        const Vector2 dir = lx > 1e-9f ? ax / lx : (ly > 1e-9f ? Vector2{ay.y, -ay.x} / ly : Vector2{1, 0});
        ax = dir * minHalf;
    }
    if (ly < minHalf) {
        const float lax = ax.Magnitude();
        const Vector2 dir = ly > 1e-9f ? ay / ly : Vector2{-ax.y, ax.x} / lax;
        ay = dir * minHalf;
    }
    const Vector2 center = toBody.Point(Offset());
    ShapePiece piece;
    piece.kind = ShapePiece::Kind::Polygon;
    piece.points = {center - ax - ay, center + ax - ay, center + ax + ay, center - ax + ay};
    piece.count = 4;
    out.push_back(piece);
}

}  // namespace Engine

/*
 * Registers a circle collider that reads its radius from scene fields and turns itself into one
 * circle piece in the body's frame.
 */
#include "engine/physics/CircleCollider2D.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/physics/PhysicsFields.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(CircleCollider2D, [](CircleCollider2D& c, FieldReader& f) {
    PhysicsFields::ReadColliderFields(c, f);
    c.SetRadius(f.Float("radius", c.Radius()));
});

void CircleCollider2D::SetRadius(float value) {
    value = std::fabs(value);
    // An unchanged radius returns early, so ShapeChanged runs only for real changes.
    if (radius == value) return;
    radius = value;
    ShapeChanged();
}

void CircleCollider2D::BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const {
    ShapePiece piece;
    piece.kind = ShapePiece::Kind::Circle;
    piece.center = toBody.Point(Offset());
    // Radius 0.5 under a largest axis scale of 3 gives 1.5.
    piece.radius = radius * toBody.MaxAxisScale();
    out.push_back(piece);
}

}  // namespace Engine

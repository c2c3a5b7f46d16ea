/*
 * Turns a list of points into one edge piece per neighbouring pair and reads the points and radius
 * from template fields. Both setters end in ShapeChanged, so a registered collider is rebuilt.
 */
#include "engine/physics/EdgeCollider2D.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/physics/PhysicsFields.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(EdgeCollider2D, [](EdgeCollider2D& c, FieldReader& f) {
    PhysicsFields::ReadColliderFields(c, f);
    if (f.Has("points")) c.SetPoints(f.Vector2List("points"));
    c.SetEdgeRadius(f.Float("edgeRadius", c.EdgeRadius()));
});

EdgeCollider2D::EdgeCollider2D() : points{{-0.5f, 0}, {0.5f, 0}} {}

void EdgeCollider2D::SetPoints(std::vector<Vector2> value) {
    points = std::move(value);
    ShapeChanged();
}

void EdgeCollider2D::SetEdgeRadius(float value) {
    value = std::fabs(value);
    if (edgeRadius == value) return;
    edgeRadius = value;
    ShapeChanged();
}

void EdgeCollider2D::BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const {
    // An edge has a single radius, so it cannot stretch differently per axis.
    const float radius = edgeRadius * toBody.MaxAxisScale();
    // Four points give three edges. Writing i + 1 on the left keeps an empty list from wrapping
    // size() - 1.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        ShapePiece piece;
        piece.kind = ShapePiece::Kind::Edge;
        piece.points[0] = toBody.Point(points[i] + Offset());
        piece.points[1] = toBody.Point(points[i + 1] + Offset());
        piece.count = 2;
        piece.radius = radius;
        out.push_back(piece);
    }
}

}  // namespace Engine

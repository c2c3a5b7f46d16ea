/*
 * Cuts the collider's outline into convex pieces when its points are set, then moves those stored
 * pieces into body space as polygon shapes, so building shapes does not repeat the cutting.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <box2d/box2d.h>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/physics/PolygonDecomposition.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(PolygonCollider2D, [](PolygonCollider2D& c, FieldReader& f) {
    PhysicsFields::ReadColliderFields(c, f);
    if (f.Has("points")) c.SetPoints(f.Vector2List("points"));
});

PolygonCollider2D::PolygonCollider2D() { SetPoints({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}); }

void PolygonCollider2D::SetPoints(std::vector<Vector2> value) {
    points = std::move(value);
    pieces = PolygonDecomposition::Decompose(points, b2_maxPolygonVertices);
    if (pieces.empty() && !points.empty()) {
        Log::Warning("PolygonCollider2D on '" + Name() + "': the outline has fewer than three usable corners");
    }
    // Called after both points and pieces are replaced, because BuildShapes reads only pieces.
    ShapeChanged();
}

void PolygonCollider2D::BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const {
    for (const auto& corners : pieces) {
        ShapePiece piece;
        piece.kind = ShapePiece::Kind::Polygon;
        piece.count = static_cast<int>(corners.size());
        // The offset is added before toBody, so it is in the collider's local space and is rotated
        // and scaled along with the corners.
        for (std::size_t i = 0; i < corners.size(); ++i) piece.points[i] = toBody.Point(corners[i] + Offset());
        out.push_back(piece);
    }
}

}  // namespace Engine

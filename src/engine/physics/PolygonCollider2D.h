// A closed outline of points (local space, plus `offset`). Box2D takes convex pieces of
// at most eight corners: a convex outline is cut into fans of that size, a concave one
// into triangles by ear clipping. The outline must not cross itself.
#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace Engine {

class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D();

    const std::vector<Vector2>& Points() const { return points; }
    void SetPoints(std::vector<Vector2> value);
    // Convex pieces of the outline (local space, before offset), as used for the shapes.
    const std::vector<std::vector<Vector2>>& Pieces() const { return pieces; }

protected:
    void BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const override;

private:
    std::vector<Vector2> points;
    std::vector<std::vector<Vector2>> pieces;
};

}  // namespace Engine

// An open polyline of points (local space, plus `offset`), solid from both sides; each
// segment becomes one two-sided Box2D edge. `edgeRadius` rounds it into a thick line.
#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace Engine {

class EdgeCollider2D : public Collider2D {
public:
    EdgeCollider2D();

    const std::vector<Vector2>& Points() const { return points; }
    void SetPoints(std::vector<Vector2> value);
    float EdgeRadius() const { return edgeRadius; }
    void SetEdgeRadius(float value);

protected:
    void BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const override;

private:
    std::vector<Vector2> points;
    float edgeRadius = 0;
};

}  // namespace Engine

// A circle of `radius` around `offset`; the radius grows with the larger of the x and y
// scales of the transforms down from the body.
#pragma once

#include "engine/physics/Collider2D.h"

namespace Engine {

class CircleCollider2D : public Collider2D {
public:
    float Radius() const { return radius; }
    void SetRadius(float value);

protected:
    void BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const override;

private:
    float radius = 0.5f;
};

}  // namespace Engine

// A rectangle of `size` centred on `offset` in the object's local space.
#pragma once

#include "engine/physics/Collider2D.h"

namespace Engine {

class BoxCollider2D : public Collider2D {
public:
    Vector2 Size() const { return size; }
    void SetSize(Vector2 value);

protected:
    void BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const override;

private:
    Vector2 size{1, 1};
};

}  // namespace Engine

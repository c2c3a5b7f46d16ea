/*
 * Gives graphics their shared hit test, draw colour and conversion from local to screen positions,
 * all based on the object's transform.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

namespace Engine {

// Null when the transform is not a RectTransform; Raycast then reports no hit.
RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Graphic::Raycast(Vector2 screenPoint) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsWorldPoint(screenPoint);
}

Color Graphic::DrawColor(const UIDrawContext& context) const {
    Color c = color * stateTint;
    // Group alpha fades only the alpha channel: 0.8 under groups of 0.5 draws at 0.4.
    c.a *= context.alpha;
    return c;
}

void Graphic::LocalToScreen(const Rect& local, Vector2 (&corners)[4]) const {
    const Matrix3x4& m = transform()->LocalToWorldMatrix();
    // Each corner is transformed separately, so a rotated rectangle stays correct.
    corners[0] = m.MultiplyPoint({local.x, local.y, 0});
    corners[1] = m.MultiplyPoint({local.x + local.width, local.y, 0});
    corners[2] = m.MultiplyPoint({local.x + local.width, local.y + local.height, 0});
    corners[3] = m.MultiplyPoint({local.x, local.y + local.height, 0});
}

Vector2 Graphic::LocalToScreen(Vector2 local) const {
    return transform()->LocalToWorldMatrix().MultiplyPoint({local.x, local.y, 0});
}

}  // namespace Engine

// Small value types shared by the drawing code: blend modes and the 2D affine map that
// takes world (or canvas) coordinates to pixels of the current render target.
#pragma once

#include "engine/Math.h"

namespace Engine {

enum class BlendMode {
    Alpha,     // ordinary transparency
    Additive,  // glow: colours add up
    Opaque,    // replaces what is below (alpha ignored)
};

// p' = (a*x + b*y + tx, c*x + d*y + ty). Target pixels have y down, like SDL.
struct Affine2D {
    float a = 1, b = 0, tx = 0;
    float c = 0, d = 1, ty = 0;

    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // Applies this after `inner`.
    constexpr Affine2D operator*(const Affine2D& inner) const {
        return {a * inner.a + b * inner.c, a * inner.b + b * inner.d, a * inner.tx + b * inner.ty + tx,
                c * inner.a + d * inner.c, c * inner.b + d * inner.d, c * inner.tx + d * inner.ty + ty};
    }
    Affine2D Inverse() const {
        const float det = a * d - b * c;
        if (det == 0) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, -(ia * tx + ib * ty), ic, id, -(ic * tx + id * ty)};
    }
};

}  // namespace Engine

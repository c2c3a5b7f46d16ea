// A 2D affine map (x' = a x + b y + tx, y' = c x + d y + ty): how a collider's local space
// lands in its body's frame, and how the renderers map world points to pixels.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace Engine {

struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Point(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Vector2 Vector(Vector2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    // Largest stretch of the two axes: how a circle's radius scales.
    float MaxAxisScale() const { return std::max(std::hypot(a, c), std::hypot(b, d)); }
    float Determinant() const { return a * d - b * c; }

    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
    }
    Affine2D Inverse() const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) return {};
        const float inv = 1.0f / det;
        Affine2D r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
        r.tx = -(r.a * tx + r.b * ty);
        r.ty = -(r.c * tx + r.d * ty);
        return r;
    }
    bool NearlyEquals(const Affine2D& o, float eps = 1e-5f) const {
        return std::fabs(a - o.a) <= eps && std::fabs(b - o.b) <= eps && std::fabs(c - o.c) <= eps &&
               std::fabs(d - o.d) <= eps && std::fabs(tx - o.tx) <= eps && std::fabs(ty - o.ty) <= eps;
    }

    static Affine2D FromMatrix(const Matrix3x4& m) { return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[3], m.m[7]}; }
    static Affine2D Rigid(Vector2 position, float radians) {
        const float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, -sn, sn, cs, position.x, position.y};
    }
};

}  // namespace Engine

/*
 * Cuts outlines into convex pieces and builds convex hulls from loose points. Decompose first runs
 * the outline through Clean, and its convexity test, fans and ear clipping rely on the
 * counter-clockwise order Clean gives, where a positive Cross means a convex corner. ConvexHull
 * works apart from them, with its own welding and sorting.
 */
#include "engine/physics/PolygonDecomposition.h"

#include <algorithm>
#include <cmath>

namespace Engine::PolygonDecomposition {
namespace {
// Positive when o, a, b turn left, negative when they turn right, zero when they are in line:
// (0,0), (1,0), (1,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Collinearity is judged relative to the edge lengths so tiny and huge outlines behave alike.
bool IsTurn(Vector2 prev, Vector2 cur, Vector2 next) {
    // Cross equals both edge lengths times the sine of the turn, so comparing it with scale tests
    // only the angle. An edge that doubles straight back has sine zero too and counts as no turn.
    const float scale = (cur - prev).Magnitude() * (next - cur).Magnitude();
    return std::fabs(Cross(prev, cur, next)) > 1e-6f * scale;
}

// Holds only for a counter-clockwise triangle. Points on an edge count as inside.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}
}  // namespace

float SignedDoubleArea(const std::vector<Vector2>& outline) {
    float area = 0;
    for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
        const Vector2 a = outline[i], b = outline[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

std::vector<Vector2> Clean(const std::vector<Vector2>& outline) {
    std::vector<Vector2> pts;
    for (Vector2 p : outline) {
        // Compares with the last kept corner only; the same position further along the outline
        // stays.
        if (pts.empty() || (p - pts.back()).SqrMagnitude() > 1e-12f) pts.push_back(p);
    }
    while (pts.size() > 1 && (pts.front() - pts.back()).SqrMagnitude() <= 1e-12f) pts.pop_back();
    // Drop corners that do not turn, until none is left.
    bool changed = true;
    // Another pass is needed after a removal, because it gives new neighbours to corners already
    // tested.
    while (changed && pts.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            const std::size_t n = pts.size();
            if (!IsTurn(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n])) {
                pts.erase(pts.begin() + static_cast<long>(i));
                changed = true;
                // At i = 0 this wraps the unsigned index and the loop's ++i brings it back to 0,
                // so the corner that slid into this slot is tested next.
                --i;
            }
        }
    }
    if (pts.size() < 3) return {};
    if (SignedDoubleArea(pts) < 0) std::reverse(pts.begin(), pts.end());
    return pts;
}

bool IsConvex(const std::vector<Vector2>& outline) {
    const std::size_t n = outline.size();
    if (n < 3) return false;
    const bool ccw = SignedDoubleArea(outline) > 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Flat corners pass; only a turn against the outline's own winding fails.
        const float c = Cross(outline[i], outline[(i + 1) % n], outline[(i + 2) % n]);
        if (ccw ? c < 0 : c > 0) return false;
    }
    return true;
}

std::vector<std::vector<Vector2>> Decompose(const std::vector<Vector2>& outline, int maxCorners) {
    std::vector<std::vector<Vector2>> pieces;
    const std::vector<Vector2> pts = Clean(outline);
    const int n = static_cast<int>(pts.size());
    if (n < 3) return pieces;
    // Below 3 the fan step, maxCorners - 2, would be zero or negative and the loop would not
    // advance.
    maxCorners = std::max(3, maxCorners);

    if (IsConvex(pts)) {
        if (n <= maxCorners) {
            pieces.push_back(pts);
            return pieces;
        }
        // Fans around the first corner, each sharing an edge with the next.
        for (int start = 1; start < n - 1; start += maxCorners - 2) {
            // With n = 10 and maxCorners = 8 the step is 6: the first piece is corners 0 to 7, the
            // second 0, 7, 8, 9, and they meet along the edge between 0 and 7.
            std::vector<Vector2> piece{pts[0]};
            for (int i = start; i <= std::min(start + maxCorners - 2, n - 1); ++i) piece.push_back(pts[static_cast<std::size_t>(i)]);
            if (piece.size() >= 3) pieces.push_back(std::move(piece));
        }
        return pieces;
    }

    // Ear clipping: cut off a convex corner whose triangle holds no other corner.
    std::vector<int> idx(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = i;
    auto at = [&](int i) { return pts[static_cast<std::size_t>(i)]; };
    // Each round removes one corner, so n corners end as n - 2 triangles.
    while (idx.size() > 3) {
        const std::size_t m = idx.size();
        bool clipped = false;
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            const int prev = idx[(i + m - 1) % m], cur = idx[i], next = idx[(i + 1) % m];
            const Vector2 a = at(prev), b = at(cur), c = at(next);
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat
            bool empty = true;
            for (int j : idx) {
                // Skips by index, so another corner at the same position as one of these still
                // blocks the ear.
                if (j == prev || j == cur || j == next) continue;
                if (InTriangle(at(j), a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            pieces.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
        }
        if (!clipped) {
            // Only a crossing outline gets here: fan what is left rather than lose it.
            for (std::size_t i = 1; i + 1 < idx.size(); ++i) pieces.push_back({at(idx[0]), at(idx[i]), at(idx[i + 1])});
            return pieces;
        }
    }
    pieces.push_back({at(idx[0]), at(idx[1]), at(idx[2])});
    return pieces;
}

std::vector<Vector2> ConvexHull(std::vector<Vector2> points, float weld) {
    std::vector<Vector2> unique;
    for (Vector2 p : points) {
        bool near = false;
        for (Vector2 q : unique) near = near || (p - q).SqrMagnitude() < weld * weld;
        if (!near) unique.push_back(p);
    }
    if (unique.size() < 3) return {};
    std::sort(unique.begin(), unique.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Each chain pushes a point at most once, so twice the count is enough room.
    std::vector<Vector2> hull(unique.size() * 2);
    std::size_t k = 0;
    for (Vector2 p : unique) {  // lower chain
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The last point already ends the lower chain, so this walk starts one before it. The bound
    // lower keeps the popping from eating into the lower chain.
    for (std::size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {  // upper chain
        const Vector2 p = unique[i];
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The upper chain ends on the first point again; drop that repeat. Points all on one line
    // leave two here and give an empty hull.
    hull.resize(k - 1);
    return hull.size() >= 3 ? hull : std::vector<Vector2>{};
}

}  // namespace Engine::PolygonDecomposition

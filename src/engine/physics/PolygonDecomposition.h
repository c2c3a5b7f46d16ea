// Cutting an outline into the convex pieces Box2D accepts.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace Engine::PolygonDecomposition {

// Twice the signed area: positive for a counter-clockwise outline.
float SignedDoubleArea(const std::vector<Vector2>& outline);
bool IsConvex(const std::vector<Vector2>& outline);
// Drops repeated and collinear corners; returns the outline counter-clockwise.
std::vector<Vector2> Clean(const std::vector<Vector2>& outline);
// Convex pieces of at most `maxCorners` corners each (counter-clockwise). A convex
// outline gives fans sharing its first corner, a concave one triangles (ear clipping).
// Fewer than three usable corners give no piece.
std::vector<std::vector<Vector2>> Decompose(const std::vector<Vector2>& outline, int maxCorners = 8);
// Counter-clockwise convex hull without collinear corners; corners closer than `weld`
// count as one.
std::vector<Vector2> ConvexHull(std::vector<Vector2> points, float weld);

}  // namespace Engine::PolygonDecomposition

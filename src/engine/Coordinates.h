// The range a point or vector read from outside may take. Levels, screens and templates
// live within a few thousand units; a value far beyond (1e30) or not finite would reach
// Box2D, whose assertions end the process, or turn a whole view into infinities.
#pragma once

#include <cmath>

#include "engine/Math.h"

namespace Engine {

inline constexpr float MaxCoordinate = 1.0e6f;

inline bool IsSaneCoordinate(float value) { return std::isfinite(value) && std::fabs(value) <= MaxCoordinate; }
inline bool IsSaneCoordinate(double value) { return std::isfinite(value) && std::fabs(value) <= MaxCoordinate; }
inline bool IsSanePoint(Vector2 p) { return IsSaneCoordinate(p.x) && IsSaneCoordinate(p.y); }

}  // namespace Engine

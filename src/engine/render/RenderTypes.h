// Small value types shared by the drawing code: blend modes, and the 2D affine map that
// takes world (or canvas) coordinates to pixels of the current render target.
#pragma once

#include "engine/Math.h"
// The one 2D affine map of the engine (a, b, c, d, tx, ty; Point applies it); drawing
// uses it from world or screen coordinates to target pixels (y down).
#include "engine/Affine2D.h"

namespace Engine {

enum class BlendMode {
    Alpha,     // ordinary transparency
    Additive,  // glow: colours add up
    Opaque,    // replaces what is below (alpha ignored)
};

}  // namespace Engine

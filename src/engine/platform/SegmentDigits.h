// Numbers drawn as seven-segment digits with plain quads: readable counters for test
// screens that must not depend on fonts.
#pragma once

#include "engine/Math.h"

namespace Engine {

class Painter;

// Draws a non-negative number centred in `box` (y-up painter coordinates); digits keep
// a 0.55 width-to-height ratio and fill the box's height.
void DrawSegmentNumber(Painter& painter, int value, Rect box, Color color);

}  // namespace Engine

// How big a canvas unit is on screen. With ScaleWithScreenSize a layout made for the
// reference resolution keeps its proportions on any screen: the scale is the screen's
// width ratio (match 0), height ratio (match 1), or a geometric blend of the two.
// The game's reference (800 x 1920) is taller than any phone, so height is the side
// that limits and the default match is 1.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{800, 1920};
    float matchWidthOrHeight = 1;  // 0: width decides, 1: height decides
    float scaleFactor = 1;         // ConstantPixelSize only

    // Screen pixels per canvas unit on a screen of that size.
    float ScaleFor(int screenWidth, int screenHeight) const;
};

}  // namespace Engine

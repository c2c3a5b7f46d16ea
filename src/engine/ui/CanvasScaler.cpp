/*
 * Works out how many screen pixels a canvas unit takes, either as a fixed factor or from the
 * screen's size relative to a reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/ComponentRegistry.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(CanvasScaler, [](CanvasScaler& c, FieldReader& f) {
    const std::string mode = f.String("uiScaleMode", "ScaleWithScreenSize");
    if (mode == "ScaleWithScreenSize") {
        c.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    } else if (mode == "ConstantPixelSize") {
        c.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    } else {
        f.Fail("uiScaleMode", "expected ScaleWithScreenSize or ConstantPixelSize");
    }
    c.referenceResolution = f.Vector2Value("referenceResolution", c.referenceResolution);
    c.matchWidthOrHeight = f.Float("matchWidthOrHeight", c.matchWidthOrHeight);
    c.scaleFactor = f.Float("scaleFactor", c.scaleFactor);
});

float CanvasScaler::ScaleFor(int screenWidth, int screenHeight) const {
    // Falling back to 1 keeps the result positive, as Canvas::DriveLayout divides by it.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at
    // match 0.5 give 1, where a plain average gives 1.25. Match 0 follows the width, 1 the height.
    const float logWidth = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
    const float logHeight = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
    const float match = Clamp01(matchWidthOrHeight);
    return std::exp2(Lerp(logWidth, logHeight, match));
}

}  // namespace Engine

// Easing curves for tweens: progress 0..1 in, eased progress out (Back and Elastic
// overshoot a little past 0 or 1).
#pragma once

#include <string_view>

namespace Engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
    OutBounce,
    OutElastic,
};

float Evaluate(Ease ease, float t);
// "Linear", "OutQuad", ...; false for any other text.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace Engine

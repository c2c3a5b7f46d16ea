/*
 * Turns linear tween progress into eased progress and ease names into enum values. Evaluate clamps
 * its input to 0..1 first, so the formulas need to hold only in that range. Every curve starts at
 * 0 and ends at 1, up to float rounding. Nothing is remembered between calls.
 */
#include "engine/ui/Ease.h"

#include <cmath>
#include <utility>

#include "engine/Math.h"

namespace Engine {
namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float BackOvershoot = 1.70158f;

// Four arcs of one parabola, each shifted so that neighbours meet at 1. At t = 1.5 / 2.75 the
// second arc is at its lowest point: t becomes 0 and the result is 0.75.
float Bounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * Pi * 0.5f);
        case Ease::OutSine: return std::sin(t * Pi * 0.5f);
        case Ease::InOutSine: return -0.5f * (std::cos(Pi * t) - 1);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::InBack: return t * t * ((BackOvershoot + 1) * t - BackOvershoot);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((BackOvershoot + 1) * u + BackOvershoot) + 1;
        }
        case Ease::InOutBack: {
            // The overshoot is enlarged because each half of the curve covers only half the range.
            const float s = BackOvershoot * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::OutBounce: return Bounce(t);
        case Ease::OutElastic:
            // At t = 1 the formula gives about 1.0005, so the end points are returned exactly.
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t - 0.075f) * (2 * Pi) / 0.3f) + 1;
    }
    return t;
}

// The match is exact, including case, and out keeps its value when no name fits.
bool ParseEase(std::string_view name, Ease& out) {
    static constexpr std::pair<std::string_view, Ease> names[] = {
        {"Linear", Ease::Linear},       {"InSine", Ease::InSine},       {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},       {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},     {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InBack", Ease::InBack},     {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack}, {"OutBounce", Ease::OutBounce}, {"OutElastic", Ease::OutElastic},
    };
    for (const auto& [text, ease] : names) {
        if (text == name) {
            out = ease;
            return true;
        }
    }
    return false;
}

}  // namespace Engine

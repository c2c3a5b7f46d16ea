/*
 * Runs a value from 0 to 1 or back over time and hands its eased form to a derived class, here one
 * that blends a sprite's colour. Each Update first uses up the delay, then moves the factor and
 * samples it. The play methods set only the direction and the enabled state, so a replay from the
 * start needs ResetToBeginning first.
 */
#include "game/level/ObjTween.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Ease.h"

namespace Game {

float ObjTween::Evaluate(TweenEase ease, float t) {
    t = Engine::Clamp01(t);
    switch (ease) {
        case TweenEase::Linear: return Engine::Evaluate(Engine::Ease::Linear, t);
        case TweenEase::OutQuad: return Engine::Evaluate(Engine::Ease::OutQuad, t);
        case TweenEase::OutBack: return Engine::Evaluate(Engine::Ease::OutBack, t);
    }
    // Reached only by a value outside the enum, which then runs linearly.
    return t;
}

void ObjTween::ResetToBeginning() {
    factor = forward ? 0.0f : 1.0f;
    delayLeft = delay;
    // Keeps the next Update from loading the delay a second time.
    delayStarted = true;
    Sample();
}

void ObjTween::PlayForward() {
    forward = true;
    SetEnabled(true);
}

// The factor is kept, so a reversal at 0.6 runs back from 0.6, and at 0 the tween already counts
// as finished.
void ObjTween::PlayReverse() {
    forward = false;
    SetEnabled(true);
}

bool ObjTween::IsFinished() const { return forward ? factor >= 1.0f : factor <= 0.0f; }

void ObjTween::Update() {
    if (!delayStarted) {
        delayLeft = delay;
        delayStarted = true;
    }
    // A finished tween stays enabled but no longer applies its value, so other code may then
    // change the colour.
    if (IsFinished()) return;
    if (delayLeft > 0) {
        delayLeft -= Engine::Time::deltaTime;
        if (delayLeft > 0) return;
    }
    // With a duration of 0.5 and a frame of 0.02 the step is 0.04, giving about 25 frames; a zero
    // duration finishes in one step.
    const float step = duration > 0 ? Engine::Time::deltaTime / duration : 1.0f;
    factor = std::clamp(factor + (forward ? step : -step), 0.0f, 1.0f);
    Sample();
}

void ObjTween::Sample() { Apply(Evaluate(ease, factor)); }

void ObjTween::ReadFields(ObjTween& tween, Engine::FieldReader& f) {
    tween.tweenGroup = f.Int("group", tween.tweenGroup);
    tween.delay = f.Float("delay", tween.delay);
    tween.duration = f.Float("duration", tween.duration);
    if (tween.duration < 0) f.Fail("duration", "must not be negative");
    const std::string ease = f.String("ease", "Linear");
    if (ease == "Linear") {
        tween.ease = TweenEase::Linear;
    } else if (ease == "OutQuad") {
        tween.ease = TweenEase::OutQuad;
    } else if (ease == "OutBack") {
        tween.ease = TweenEase::OutBack;
    } else {
        f.Fail("ease", "expected \"Linear\", \"OutQuad\" or \"OutBack\"");
    }
}

void ObjTweenColor::Apply(float t) {
    // The clamp cuts off OutBack's overshoot, so the colour stays between the two ends.
    if (auto* renderer = GetComponent<Engine::SpriteRenderer>()) renderer->color = Engine::Color::Lerp(from, to, Engine::Clamp01(t));
}

INKBLOOM_REGISTER_COMPONENT(ObjTweenColor, [](ObjTweenColor& c, Engine::FieldReader& f) {
    ObjTween::ReadFields(c, f);
    c.from = f.ColorValue("from", c.from);
    c.to = f.ColorValue("to", c.to);
});

}  // namespace Game

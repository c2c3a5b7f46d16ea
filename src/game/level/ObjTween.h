// Colour tweens on playfield pictures: the sponge turns to the liquid's colour. The
// engine's UITween colours UI graphics; playfield pictures are sprite renderers, so they
// have this one. Like UITween it has a group number, an optional delay and a duration,
// runs while switched on, forward or backward, and then stays at its end value.
//
//     tween->ResetToBeginning();   // back to the start value, play again from there
//     tween->PlayForward();
#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class FieldReader;
}  // namespace Engine

namespace Game {

// The curves the playfield's own animations use (the same curves as the engine's eases).
enum class TweenEase { Linear, OutQuad, OutBack };

class ObjTween : public Engine::Component {
public:
    int tweenGroup = 0;
    float delay = 0;
    float duration = 0.5f;
    TweenEase ease = TweenEase::Linear;

    // Back to the start of the run in the current direction: the start value is shown at
    // once and the delay runs again.
    void ResetToBeginning();
    // Switches the tween on and plays towards the end value (from where it is).
    void PlayForward();
    // Switches the tween on and plays back towards the start value.
    void PlayReverse();

    // 0 at the start value, 1 at the end value.
    float Factor() const { return factor; }
    bool IsFinished() const;

    // group, delay, duration, ease ("Linear", "OutQuad", "OutBack").
    static void ReadFields(ObjTween& tween, Engine::FieldReader& fields);
    static float Evaluate(TweenEase ease, float t);

protected:
    // Shows the value at eased factor t (0..1, OutBack may overshoot a little).
    virtual void Apply(float t) = 0;
    void Update() override;

private:
    void Sample();

    float factor = 0;
    float delayLeft = 0;
    bool forward = true;
    bool delayStarted = false;
};

// Colour of the sprite renderer on the same object from `from` to `to`.
class ObjTweenColor : public ObjTween {
public:
    Engine::Color from = Engine::Color::White();
    Engine::Color to = Engine::Color::White();

protected:
    void Apply(float t) override;
};

}  // namespace Game

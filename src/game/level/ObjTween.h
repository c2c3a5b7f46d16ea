// Small tweens on playfield objects: the flower's blooming animation and the sponge's
// colour change. Each has a group number (animations are switched and restarted by
// group), an optional delay and a duration; it runs while the component is switched on,
// forward or backward, and then stays at its end value.
//
//     tween->SetEnabled(true);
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
class SpriteRenderer;
}  // namespace Engine

namespace Game {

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

// Local scale from `from` to `to`.
class ObjTweenScale : public ObjTween {
public:
    Engine::Vector3 from{1, 1, 1};
    Engine::Vector3 to{1, 1, 1};

protected:
    void Apply(float t) override;
};

// Turn about z (local Euler z, degrees) from `from` to `to`.
class ObjTweenRotation : public ObjTween {
public:
    float from = 0;
    float to = 0;

protected:
    void Apply(float t) override;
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

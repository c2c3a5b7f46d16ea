// A tween on a UI element: scale, position (anchored position for UI elements), alpha
// (the object's canvas group, else its graphics) or colour (its graphics), from `from`
// to `to` over `duration` seconds after `delay`, along an ease. The component plays
// while it is enabled:
//
//     tween->ResetToBeginning();  // back to the start value, delay counted again
//     tween->PlayForward();       // enables it; from -> to
//     tween->PlayReverse();       // to -> from
//
// Once: stops (and disables itself) at the end, then raises onFinished. Loop starts
// over, PingPong turns back. `group` lets a view pick the tweens of one effect.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Ease.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class UITween : public Component {
public:
    enum class Kind { Scale, Position, Rotation, Alpha, Color };
    enum class Style { Once, Loop, PingPong };

    Kind kind = Kind::Scale;
    Vector3 from{0, 0, 0};       // Scale, Position, Rotation (Euler degrees)
    Vector3 to{1, 1, 1};
    float fromAlpha = 0;         // Alpha
    float toAlpha = 1;
    Color fromColor = Color::White();  // Color
    Color toColor = Color::White();
    int group = 0;
    float delay = 0;
    float duration = 1;
    Ease ease = Ease::Linear;
    Style style = Style::Once;
    bool ignoreTimeScale = false;

    UIEvent<> onFinished;

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    // Back to the start of the current direction: the start value is shown at once and
    // the delay is waited again.
    void ResetToBeginning();
    // Shows the value at progress 0..1 (eased).
    void Sample(float factor);
    float Factor() const { return factor; }
    bool IsForward() const { return direction > 0; }

    // Every tween on the object and below (active ones only) of that group.
    static std::vector<UITween*> InGroup(GameObject* root, int group);

    void Update() override;

private:
    float direction = 1;
    float factor = 0;
    float delayLeft = 0;
    bool started = false;
};

}  // namespace Engine

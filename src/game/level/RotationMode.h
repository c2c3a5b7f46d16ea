// Turns an object to (0, 0, angle) degrees over three seconds and then reports back: the
// lucky wheel's spin. The full signed angle is turned, whole turns included, along the
// tween library's default ease (TransformTween, OutQuad).
//
//     RotationMode::AddRotationMode(wheel, 360 * 5 + 120, [this] { OnSpinEnd(); });
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/TransformTween.h"

namespace Game {

class RotationMode : public Engine::Component {
public:
    enum class Mode : int { Truntable = 0 };
    // (angle, time); nothing uses it.
    struct AngleInfo {
        float angle = 0;
        float time = 0;
    };

    static constexpr float Duration = 3.0f;

    Engine::Ref<Engine::GameObject> target;
    float angle = 0;
    std::function<void()> callBack;

    // A new object "Rotate" carrying a RotationMode with these values, already started.
    static RotationMode* AddRotationMode(Engine::GameObject* target, float angle, std::function<void()> callBack);

    // Tweens the target to (0, 0, angle); End() runs when the tween completes. Without a
    // target there is nothing to turn: End() runs at once.
    void StartRotate();
    // Calls callBack (if any), then destroys its own object.
    void End();

    bool IsRotating() const { return tween && tween->IsPlaying(); }

private:
    Engine::Ref<Engine::TransformTween> tween;
};

}  // namespace Game

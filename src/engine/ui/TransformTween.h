// Turns a transform to given Euler angles over a time, along an ease (OutQuad unless
// told otherwise), then runs a completion action and removes itself. The angles are
// followed literally, so a target of -3960 degrees turns eleven times:
//
//     TransformTween::RotateTo(wheel, {0, 0, -3960}, 3.0f, [this] { OnWheelStopped(); });
//
// The tween lives on `host` (the target's object when not given) and dies with it.
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Ease.h"

namespace Engine {

class TransformTween : public Component {
public:
    static constexpr Ease DefaultEase = Ease::OutQuad;

    static TransformTween* RotateTo(Transform* target, Vector3 eulerAngles, float duration,
                                    std::function<void()> onComplete = {}, Ease ease = DefaultEase,
                                    GameObject* host = nullptr);

    bool IsPlaying() const { return playing; }
    // Stops where it is; with complete, jumps to the end and runs the completion action.
    void Kill(bool complete = false);

    void Update() override;

private:
    void Finish();

    Ref<Transform> target;
    Vector3 start;
    Vector3 end;
    float duration = 0;
    float elapsed = 0;
    Ease ease = DefaultEase;
    std::function<void()> onComplete;
    bool playing = false;
};

}  // namespace Engine

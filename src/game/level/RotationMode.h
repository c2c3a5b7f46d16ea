// Turns an object to (0, 0, angle) degrees over three seconds and then reports back: the
// lucky wheel's spin. The full signed angle is turned, whole turns included, easing out
// like the tween library's default (quadratic).
//
//     RotationMode::AddRotationMode(wheel, 360 * 5 + 120, [this] { OnSpinEnd(); });
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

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

    void StartRotate();
    // Calls callBack (if any), then destroys its own object.
    void End();

    bool IsRotating() const { return rotating; }

protected:
    void Update() override;

private:
    Engine::Vector3 startEuler;
    float elapsed = 0;
    bool rotating = false;
};

}  // namespace Game

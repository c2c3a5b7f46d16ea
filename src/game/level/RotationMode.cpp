/*
 * Spins a target with a tween held on a temporary object, then calls back and removes that object.
 * AddRotationMode fills in the values before starting, because StartRotate reads them at once.
 */
#include "game/level/RotationMode.h"

#include "engine/ComponentRegistry.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace Game {

RotationMode* RotationMode::AddRotationMode(Engine::GameObject* target, float angle, std::function<void()> callBack) {
    Engine::GameObject* holder = Engine::GameObject::Create("Rotate");
    auto* mode = holder->AddComponent<RotationMode>();
    mode->target = target;
    mode->angle = angle;
    mode->callBack = std::move(callBack);
    // With a null target this already runs the callback and destroys the holder, so the returned
    // pointer should not be kept in that case.
    mode->StartRotate();
    return mode;
}

void RotationMode::StartRotate() {
    // Stops an earlier spin, so two tweens do not turn the same target together.
    if (tween) tween->Kill();
    if (!target) {
        End();
        return;
    }
    // The tween lives on this object, so it dies with the "Rotate" object.
    tween = Engine::TransformTween::RotateTo(target->transform(), {0, 0, angle}, Duration, [this] { End(); },
                                             Engine::TransformTween::DefaultEase, gameObject());
}

void RotationMode::End() {
    if (callBack) {
        // Calling a copy keeps the running function alive if callBack is reassigned meanwhile.
        auto call = callBack;  // the callback may start a new spin from here
        call();
    }
    if (gameObject()) Engine::Destroy(gameObject());
}

INKBLOOM_REGISTER_COMPONENT(RotationMode, [](RotationMode& c, Engine::FieldReader& f) {
    c.angle = f.Float("angle", c.angle);
    f.ObjectReference("target", [&c](Engine::GameObject* go) { c.target = go; });
});

}  // namespace Game

#include "game/level/RotationMode.h"

#include "engine/ComponentRegistry.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/level/ObjTween.h"

namespace Game {

RotationMode* RotationMode::AddRotationMode(Engine::GameObject* target, float angle, std::function<void()> callBack) {
    Engine::GameObject* holder = Engine::GameObject::Create("Rotate");
    auto* mode = holder->AddComponent<RotationMode>();
    mode->target = target;
    mode->angle = angle;
    mode->callBack = std::move(callBack);
    mode->StartRotate();
    return mode;
}

void RotationMode::StartRotate() {
    elapsed = 0;
    rotating = true;
    startEuler = target ? target->transform()->LocalEulerAngles() : Engine::Vector3{};
}

void RotationMode::Update() {
    if (!rotating) return;
    elapsed += Engine::Time::deltaTime;
    const float t = ObjTween::Evaluate(TweenEase::OutQuad, elapsed / Duration);
    if (target) target->transform()->SetLocalEulerAngles(Engine::Vector3::Lerp(startEuler, {0, 0, angle}, t));
    if (elapsed >= Duration) {
        rotating = false;
        if (target) target->transform()->SetLocalEulerAngles({0, 0, angle});
        End();
    }
}

void RotationMode::End() {
    rotating = false;
    if (callBack) {
        auto call = callBack;  // the callback may start a new spin on this very object
        call();
    }
    if (gameObject()) Engine::Destroy(gameObject());
}

INKBLOOM_REGISTER_COMPONENT(RotationMode, [](RotationMode& c, Engine::FieldReader& f) {
    c.angle = f.Float("angle", c.angle);
    f.ObjectReference("target", [&c](Engine::GameObject* go) { c.target = go; });
});

}  // namespace Game

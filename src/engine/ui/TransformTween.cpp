/*
 * Turns a transform by interpolating its Euler angles each frame in a component made for that one
 * turn. RotateTo adds and fills the component, Update advances it, and Finish sets the exact end
 * angles, requests its destruction and runs the completion action. Kill takes the same path or
 * drops the action.
 */
#include "engine/ui/TransformTween.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Engine {

// Made in code (RotateTo); as a template component it waits, doing nothing.
INKBLOOM_REGISTER_COMPONENT(TransformTween, nullptr);

TransformTween* TransformTween::RotateTo(Transform* target, Vector3 eulerAngles, float duration,
                                         std::function<void()> onComplete, Ease ease, GameObject* host) {
    if (!target) return nullptr;
    GameObject* owner = host ? host : target->gameObject();
    auto* tween = owner->AddComponent<TransformTween>();
    tween->target = target;
    tween->start = target->LocalEulerAngles();
    tween->end = eulerAngles;
    tween->duration = duration;
    tween->ease = ease;
    tween->onComplete = std::move(onComplete);
    tween->playing = true;
    // With no duration the completion action runs before RotateTo returns, and the returned tween
    // is already marked for destruction.
    if (duration <= 0) tween->Finish();
    return tween;
}

void TransformTween::Update() {
    if (!playing) return;
    Transform* t = target.Get();
    // The target is gone: the tween ends without running its completion action.
    if (!t) {
        playing = false;
        Destroy(this);
        return;
    }
    elapsed += Time::deltaTime;
    if (elapsed >= duration) {
        Finish();
        return;
    }
    t->SetLocalEulerAngles(Vector3::Lerp(start, end, Evaluate(ease, elapsed / duration)));
}

void TransformTween::Finish() {
    // Makes the end happen once, even if the completion action calls Kill(true).
    if (!playing) return;
    playing = false;
    if (Transform* t = target.Get()) t->SetLocalEulerAngles(end);
    // Moved to a local so the action doesn't depend on the component that is being destroyed.
    auto done = std::move(onComplete);
    onComplete = nullptr;
    Destroy(this);
    if (done) done();
}

void TransformTween::Kill(bool complete) {
    if (complete) {
        Finish();
        return;
    }
    playing = false;
    onComplete = nullptr;
    Destroy(this);
}

}  // namespace Engine

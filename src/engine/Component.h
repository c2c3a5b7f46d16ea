// A behaviour attached to a GameObject. Hooks run in this order for one component:
// Awake (when its object is first active), OnEnable, Start (before its first Update or
// FixedUpdate), then each frame FixedUpdate (per physics step), Update, LateUpdate;
// OnDisable when it or its object is switched off; OnDestroy when it is destroyed.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;
class Collider2D;
struct Collision2D;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return owner; }
    Transform* transform() const;
    const std::string& Name() const;

    // Behaviours can be switched off on their own; the object's activity is separate.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Component lookups on the same object (shorthands of the GameObject's).
    template <class T>
    T* GetComponent() const;

    // Timed routines on this component.
    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics hooks, delivered after the physics step.
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnTriggerExit2D(Collider2D*) {}
    // False only when its type is known to keep all four physics hooks above empty, so
    // contact delivery can pass it by (most parts of a falling drop hear nothing).
    bool HandlesContacts() const { return handlesContacts; }

    // Application hooks.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // Type name used in logs and templates ("SpriteRenderer"); set by the registry.
    virtual std::string TypeName() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class CoroutineScheduler;

    GameObject* owner = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;  // OnEnable ran without a matching OnDisable
    bool destroying = false;
    bool handlesContacts = true;  // cleared by GameObject::AddComponent (ContactHooksUnused)
    int sceneSlot = -1;          // index in the scene's update list
    int routineCount = 0;
};

}  // namespace Engine

#include "engine/GameObject.h"

namespace Engine {
template <class T>
T* Component::GetComponent() const {
    return owner ? owner->GetComponent<T>() : nullptr;
}
}  // namespace Engine

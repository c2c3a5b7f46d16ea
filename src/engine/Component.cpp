/*
 * Implements the parts of a component that lean on its object and scene: forwarded lookups, the
 * enabled switch and the coroutine calls. The owner may be null, so the methods that use it test
 * it first.
 */
#include "engine/Component.h"

#include <exception>

#include "engine/HookCall.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/TypeName.h"

namespace Engine {

Component::~Component() = default;

Transform* Component::transform() const { return owner ? owner->transform() : nullptr; }

const std::string& Component::Name() const {
    // Static because the caller gets a reference, which has to stay valid after the return.
    static const std::string none;
    return owner ? owner->Name() : none;
}

std::string Component::TypeName() const {
    // Readable class name without namespaces ("Engine::SpriteRenderer" -> "SpriteRenderer").
    return ReadableTypeName(typeid(*this));
}

bool Component::IsActiveAndEnabled() const { return enabled && owner && owner->ActiveInHierarchy() && IsAlive(); }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // The flag has already changed here, so a switch made on an inactive object or before Awake is
    // remembered although no hook runs.
    if (!owner || !owner->ActiveInHierarchy() || !awoken || destroying) return;
    if (value && !enabledCalled) {
        // Set before the hook runs, so a SetEnabled(false) made inside OnEnable still finds it
        // true and calls OnDisable.
        enabledCalled = true;
        CallHook(this, "OnEnable", [this] { OnEnable(); });
    } else if (!value && enabledCalled) {
        enabledCalled = false;
        CallHook(this, "OnDisable", [this] { OnDisable(); });
    }
}

CoroutineHandle Component::StartCoroutine(Coroutine routine) {
    if (!owner || !owner->ActiveInHierarchy() || destroying || !IsAlive()) {
        Log::Warning("Routine not started on " + TypeName() + " '" + Name() + "': its object is inactive");
        return {};
    }
    return owner->GetScene()->Routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
    // Empty handles and those of another component are ignored.
    if (owner && handle.State() && handle.State()->owner == this) owner->GetScene()->Routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (owner) owner->GetScene()->Routines().StopAll(this);
}

}  // namespace Engine

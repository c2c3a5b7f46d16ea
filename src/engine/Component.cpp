#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace Engine {

Component::~Component() = default;

Transform* Component::transform() const { return owner ? owner->transform() : nullptr; }

const std::string& Component::Name() const {
    static const std::string none;
    return owner ? owner->Name() : none;
}

std::string Component::TypeName() const {
    // Readable class name without namespaces ("Engine::SpriteRenderer" -> "SpriteRenderer").
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool Component::IsActiveAndEnabled() const { return enabled && owner && owner->ActiveInHierarchy() && IsAlive(); }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    if (!owner || !owner->ActiveInHierarchy() || !awoken || destroying) return;
    try {
        if (value && !enabledCalled) {
            enabledCalled = true;
            OnEnable();
        } else if (!value && enabledCalled) {
            enabledCalled = false;
            OnDisable();
        }
    } catch (const std::exception& e) {
        Log::Error(TypeName() + (value ? ".OnEnable" : ".OnDisable") + " on '" + Name() + "' failed: " + e.what());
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
    if (owner && handle.State() && handle.State()->owner == this) owner->GetScene()->Routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (owner) owner->GetScene()->Routines().StopAll(this);
}

}  // namespace Engine

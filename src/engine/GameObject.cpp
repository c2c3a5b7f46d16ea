/*
 * Keeps a scene object's active state and delivers the Awake, OnEnable and OnDisable hooks that
 * follow from it. Attach handles a newly added component, while SetActive has
 * RefreshHierarchyActivity update the whole subtree. Both paths share each component's awoken and
 * enabledCalled flags, which are updated before the hook runs, so a hook that changes the activity
 * again does not cause a repeated call.
 */
#include "engine/GameObject.h"

#include <exception>

#include "engine/Component.h"
#include "engine/HookCall.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace Engine {
namespace {
GameObject::LayerChangedHook layerChangedHook = nullptr;

}  // namespace

// transformComponent is still null here and must be set before SetActive or SurvivesSceneChange is
// used, as both paths dereference it.
GameObject::GameObject(Scene* owner, std::string objectName) : scene(owner), name(std::move(objectName)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent, std::unique_ptr<Transform> transform) {
    Scene* target = parent && parent->gameObject() ? parent->gameObject()->GetScene() : &Scene::Active();
    return target->CreateGameObject(std::move(name), parent, std::move(transform));
}

void GameObject::SetLayerChangedHook(LayerChangedHook hook) { layerChangedHook = hook; }

void GameObject::SetLayer(int value) {
    if (layer == value) return;
    layer = value;
    // Called after the new value is stored, so the hook reads the new layer; setting the same
    // layer again does not call it.
    if (layerChangedHook) layerChangedHook(*this);
}

bool GameObject::SurvivesSceneChange() const {
    const Transform* t = transformComponent;
    while (t->Parent()) t = t->Parent();
    return t->gameObject()->survivesSceneChange;
}

// AddComponent calls this before Attach, so the flag is already false when the scene registers the
// component.
void GameObject::HearsNoContacts(Component& component) { component.handlesContacts = false; }

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner = this;
    components.push_back(std::move(component));
    scene->Register(c);
    if (!activeInHierarchy || destroying) return;  // Awake waits until the object is first active
    c->awoken = true;
    CallHook(c, "Awake", [c] { c->Awake(); });
    // Read afresh because Awake may have disabled the component or deactivated the object. If
    // Awake switched the object off and on again, OnEnable has already run and enabledCalled stops
    // a second call.
    if (c->IsAlive() && c->enabled && activeInHierarchy && !c->enabledCalled) {
        c->enabledCalled = true;
        CallHook(c, "OnEnable", [c] { c->OnEnable(); });
    }
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    RefreshHierarchyActivity();
}

void GameObject::RefreshHierarchyActivity() {
    // First settle every flag below this object, then run the hooks, so that hooks see
    // the final state of the whole subtree.
    std::vector<Ref<GameObject>> turnedOn, turnedOff;
    auto walk = [&](auto&& self, GameObject* o) -> void {
        const Transform* parent = o->transformComponent->Parent();
        // Parents are settled before their children, so the parent's flag read here is already the
        // new one.
        const bool now = o->activeSelf && (!parent || parent->gameObject()->activeInHierarchy);
        if (now != o->activeInHierarchy) {
            o->activeInHierarchy = now;
            (now ? turnedOn : turnedOff).emplace_back(o);
        }
        for (Transform* child : o->transformComponent->Children()) self(self, child->gameObject());
    };
    walk(walk, this);

    for (auto& ref : turnedOff) {
        GameObject* o = ref.Get();
        if (!o) continue;
        // Hooks can add or destroy components, so the loop runs over a separate list of Refs and
        // looks each one up again before use.
        std::vector<Ref<Component>> list;
        for (const auto& c : o->components) list.emplace_back(c.get());
        for (auto& cref : list) {
            Component* c = cref.Get();
            if (!c) continue;
            if (c->enabledCalled && !o->activeInHierarchy) {
                c->enabledCalled = false;
                CallHook(c, "OnDisable", [c] { c->OnDisable(); });
            }
            // Routines die with their object's activity.
            if (Component* alive = cref.Get()) scene->Routines().StopAll(alive);
        }
    }
    for (auto& ref : turnedOn) {
        GameObject* o = ref.Get();
        if (!o || o->destroying) continue;
        std::vector<Ref<Component>> list;
        for (const auto& c : o->components) list.emplace_back(c.get());
        for (auto& cref : list) {
            Component* c = cref.Get();
            if (!c || !o->activeInHierarchy) continue;
            if (!c->awoken) {
                c->awoken = true;
                CallHook(c, "Awake", [c] { c->Awake(); });
            }
            // Looked up again because Awake may have destroyed the component.
            c = cref.Get();
            if (c && c->enabled && !c->enabledCalled && o->activeInHierarchy) {
                c->enabledCalled = true;
                CallHook(c, "OnEnable", [c] { c->OnEnable(); });
            }
        }
    }
}

}  // namespace Engine

/*
 * Runs a scene's frame and owns its objects from creation to deletion. Step sets the clock, then
 * runs starts, fixed steps, updates, routines and late updates, and ends with the queued
 * destructions. Destroying marks an object dead and moves its memory to a graveyard, which Step
 * empties last, so code still on the call stack keeps valid pointers. The objects and components
 * lists hold null gaps until Compact closes them, and passDepth holds that off while a pass walks
 * the components by index. A process-wide slot table turns scene ids back into scenes.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "engine/Component.h"
#include "engine/HookCall.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Engine {
namespace {
Scene* activeScene = nullptr;

// Live scenes by slot. A freed slot keeps its generation, so its next scene gets a new id.
struct SceneSlot {
    Scene* scene = nullptr;
    std::uint32_t generation = 0;
};
std::vector<SceneSlot>& SceneSlots() {
    // Allocated once and not deleted, so a static Scene destroyed at program exit can still
    // release its slot.
    static auto* slots = new std::vector<SceneSlot>();
    return *slots;
}

// Reuses the first free slot or appends one. The generation is raised before use, so a live id
// starts at 1 and 0 can mean no scene. The first scene gets {0, 1}; once it is freed, the next
// gets {0, 2}, and the old id no longer matches.
SceneId TakeSlot(Scene* scene) {
    auto& slots = SceneSlots();
    auto free = std::find_if(slots.begin(), slots.end(), [](const SceneSlot& s) { return s.scene == nullptr; });
    if (free == slots.end()) free = slots.insert(slots.end(), SceneSlot{});
    free->scene = scene;
    ++free->generation;
    return {static_cast<std::uint32_t>(free - slots.begin()), free->generation};
}

void FreeSlot(SceneId id) {
    auto& slots = SceneSlots();
    // The generation check keeps an outdated id from clearing a newer scene that took over the
    // slot.
    if (id.slot < slots.size() && slots[id.slot].generation == id.generation) slots[id.slot].scene = nullptr;
}


// Lists each parent before its descendants. DestroyObjectNow relies on this order when it walks
// the list backwards.
void CollectSubtree(GameObject* root, std::vector<GameObject*>& out) {
    out.push_back(root);
    for (Transform* child : root->transform()->Children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

Scene::Scene() : id(TakeSlot(this)) {}

// Objects go first, because their hooks may still use the routines, the graveyards and this
// scene's id. The slot is released last, so FromId still finds the scene while those hooks run.
Scene::~Scene() {
    UnloadAll(false);
    routines.StopEverything();
    objectGraveyard.clear();
    componentGraveyard.clear();
    if (activeScene == this) activeScene = nullptr;
    FreeSlot(id);
}

Scene* Scene::FromId(SceneId sceneId) {
    const auto& slots = SceneSlots();
    if (sceneId.generation == 0 || sceneId.slot >= slots.size()) return nullptr;
    const SceneSlot& slot = slots[sceneId.slot];
    return slot.generation == sceneId.generation ? slot.scene : nullptr;
}

// With no active scene set, a fallback is built on first need and becomes active. The same
// fallback is used again if the active scene is later cleared.
Scene& Scene::Active() {
    if (!activeScene) {
        static Scene fallback;
        activeScene = &fallback;
    }
    return *activeScene;
}

void Scene::SetActive(Scene* scene) { activeScene = scene; }

GameObject* Scene::CreateGameObject(std::string name, Transform* parent, std::unique_ptr<Transform> transform) {
    auto object = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = object.get();
    raw->sceneSlot = static_cast<int>(objects.size());
    objects.push_back(std::move(object));
    if (!transform) {
        transform = std::make_unique<Transform>();
        // Stops the build if Transform ceases to meet ContactHooksUnused, since the flag below is
        // switched off by hand on that condition.
        static_assert(ContactHooksUnused<Transform>);
        static_cast<Component&>(*transform).handlesContacts = false;
    }
    // The pointer must be taken before Attach, because moving the unique_ptr away leaves it null.
    // The object is listed as a root first and only then given its parent.
    raw->transformComponent = transform.get();
    roots.push_back(raw);
    raw->Attach(std::move(transform));
    if (parent) raw->transformComponent->SetParent(parent, false);
    return raw;
}

void Scene::Register(Component* component) {
    // sceneSlot is the component's index in the list, so destruction can null its entry without a
    // search. Compact renumbers it when entries shift.
    component->sceneSlot = static_cast<int>(components.size());
    components.push_back(component);
}

void Scene::AddRoot(GameObject* object) { roots.push_back(object); }
void Scene::RemoveRoot(GameObject* object) { std::erase(roots, object); }
// Returns the number of roots when the object is not among them.
int Scene::RootIndexOf(const GameObject* object) const {
    auto it = std::find(roots.begin(), roots.end(), object);
    return static_cast<int>(it - roots.begin());
}
void Scene::SetRootIndex(GameObject* object, int index) {
    std::erase(roots, object);
    // Clamped after the erase, against the shortened list. Moving A to index 5 in A, B, C leaves
    // two roots, so the index becomes 2 and A lands at the end.
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, object);
}

std::size_t Scene::ObjectCount() const {
    return static_cast<std::size_t>(
        std::count_if(objects.begin(), objects.end(), [](const auto& o) { return o && o->IsAlive(); }));
}

template <class Fn>
void Scene::ForEachLive(Fn&& fn) {
    // While passDepth is above zero Compact does nothing, so a hook that destroys components
    // leaves null gaps instead of shifting the indexes under this loop. Entries are read by index
    // because a hook that adds a component may reallocate the vector.
    ++passDepth;
    const std::size_t count = components.size();  // added during the pass: next pass
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        if (c && !c->destroying && c->enabledCalled) fn(c);
    }
    --passDepth;
}

void Scene::RunPendingStarts() {
    ++passDepth;
    for (std::size_t i = 0; i < components.size(); ++i) {  // started during Start: this pass too
        Component* c = components[i];
        if (c && !c->started && !c->destroying && c->enabledCalled) {
            // Set before the call, so Start is not run again if the hook leads back into this
            // function.
            c->started = true;
            CallHook(c, "Start", [c] { c->Start(); });
        }
    }
    --passDepth;
}

void Scene::Step(float deltaSeconds) {
    // Hooks see this scene as the active one during the step; the earlier one is put back at the
    // end, if there was one.
    Scene* previous = activeScene;
    activeScene = this;
    ++Time::frameCount;
    Time::unscaledDeltaTime = deltaSeconds;
    Time::realtimeSinceStartup += deltaSeconds;
    // Limits how much game time one long frame can add, and so how many fixed steps follow. The
    // unscaled and realtime clocks above take the full length.
    const float clamped = std::min(deltaSeconds, Time::maximumDeltaTime);
    Time::deltaTime = clamped * Time::timeScale;
    // The first frame has no history and takes its own value. Later a smoothed 0.016 and a new
    // 0.026 give 0.0128 + 0.0052 = 0.018.
    Time::smoothDeltaTime = Time::frameCount <= 1 ? Time::deltaTime : Time::smoothDeltaTime * 0.8f + Time::deltaTime * 0.2f;
    Time::time += Time::deltaTime;

    for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->FrameStart();  // by index: a system may add one
    RunPendingStarts();

    // Unused time carries over. With 0.02 s steps, a 0.05 s frame runs two and keeps 0.01; the
    // next 0.05 s frame has 0.06 and runs three. A time scale of 0 adds nothing.
    fixedAccumulator += Time::deltaTime;
    // Fixed steps overwrite deltaTime with the fixed length, so the frame's own value is kept here
    // and restored after each step.
    const float frameDelta = Time::deltaTime;
    // A small tolerance keeps 0.02 s steps from slipping a frame to float rounding.
    while (Time::fixedDeltaTime > 0 && fixedAccumulator >= Time::fixedDeltaTime * 0.9999f) {
        fixedAccumulator -= Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        Time::inFixedTimeStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        ForEachLive([](Component* c) {
            if (c->started) CallHook(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        });
        for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->FixedStep(Time::fixedDeltaTime);
        routines.StepFixed();
        Time::inFixedTimeStep = false;
        Time::deltaTime = frameDelta;
    }
    // A step accepted by the tolerance can overdraw slightly: 0.019999 - 0.02 leaves -0.000001,
    // which is dropped here.
    if (fixedAccumulator < 0) fixedAccumulator = 0;

    // Components enabled during the fixed steps get their Start before their first Update. Those
    // added during Update are still not started at LateUpdate and wait for the next frame.
    RunPendingStarts();
    ForEachLive([](Component* c) {
        if (c->started) CallHook(c, "Update", [c] { c->Update(); });
    });
    routines.StepFrame();
    ForEachLive([](Component* c) {
        if (c->started) CallHook(c, "LateUpdate", [c] { c->LateUpdate(); });
    });
    for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->FrameEnd();

    RunDeferredDestruction();
    // Only now is nothing up the stack still using what was destroyed this frame.
    componentGraveyard.clear();
    objectGraveyard.clear();
    activeScene = previous ? previous : this;
}

// Moves delayed entries that are due into the pending queue, then empties that queue. Delays count
// in scaled game time: a delay of 0.5 requested at time 10 falls due once Time::time reaches 10.5.
// The index stays put after an erase, because the next entry has moved into its place.
void Scene::RunDeferredDestruction() {
    for (std::size_t i = 0; i < delayedDestroy.size();) {
        if (!delayedDestroy[i].target) {
            delayedDestroy.erase(delayedDestroy.begin() + static_cast<long>(i));
        } else if (delayedDestroy[i].time <= Time::time) {
            pendingDestroy.push_back(delayedDestroy[i].target);
            delayedDestroy.erase(delayedDestroy.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // OnDestroy hooks may destroy more: keep going until nothing is left.
    while (!pendingDestroy.empty()) {
        // Hooks may append to pendingDestroy, so the loop walks a separate batch. A target queued
        // twice, or already destroyed by an earlier entry, no longer resolves through its Ref and
        // is skipped.
        auto batch = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (auto& ref : batch) {
            if (Object* o = ref.Get()) DestroyImmediate(o);
        }
    }
    Compact();
}

void Scene::Compact() {
    // A compaction skipped here stays flagged in needsCompaction and happens at a later call
    // outside any pass.
    if (passDepth > 0) return;
    if (needsCompaction) {
        std::erase_if(objects, [](const auto& o) { return !o; });
        // Keeps sceneSlot equal to the index after the gaps close; a wrong number would make a
        // later destruction clear another object's entry.
        for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->sceneSlot = static_cast<int>(i);
        std::erase(components, nullptr);
        for (std::size_t i = 0; i < components.size(); ++i) components[i]->sceneSlot = static_cast<int>(i);
        needsCompaction = false;
    }
}

// Only queues the target; the hooks run later, in RunDeferredDestruction. Null or already
// destroyed targets are ignored.
void Scene::Destroy(Object* target, float delay) {
    if (!target || !target->IsAlive()) return;
    if (delay > 0) {
        delayedDestroy.push_back({Ref<Object>(target), Time::time + delay});
    } else {
        pendingDestroy.emplace_back(target);
    }
}

void Scene::DestroyImmediate(Object* target) {
    if (!target || !target->IsAlive()) return;
    if (auto* object = dynamic_cast<GameObject*>(target)) {
        DestroyObjectNow(object);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        if (component == component->gameObject()->transform()) {
            Log::Error("A Transform cannot be destroyed on its own; destroy its GameObject '" + component->Name() + "'");
            return;
        }
        DestroyComponentNow(component);
    }
}

void Scene::DestroyComponentNow(Component* c) {
    if (c->destroying) return;
    // Set before the hooks, so a hook that destroys this component again returns at once.
    // OnDisable runs only if the component was enabled, and OnDestroy only if it was awoken.
    c->destroying = true;
    if (c->enabledCalled) {
        c->enabledCalled = false;
        CallHook(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->awoken) CallHook(c, "OnDestroy", [c] { c->OnDestroy(); });
    routines.StopAll(c);
    c->MarkDestroyed();
    if (c->sceneSlot >= 0 && static_cast<std::size_t>(c->sceneSlot) < components.size()) components[c->sceneSlot] = nullptr;
    needsCompaction = true;
    auto& list = c->owner->components;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // The component may be running one of its own methods further up the stack, so it is moved
        // to the graveyard rather than freed.
        componentGraveyard.push_back(std::move(*it));
        list.erase(it);
    }
    Compact();
}

// Destroys a whole subtree in phases: mark every object, run all OnDisable hooks, then all
// OnDestroy hooks, then unlink and retire the objects. No OnDestroy in the collected list
// therefore runs before the list's OnDisable calls are finished.
void Scene::DestroyObjectNow(GameObject* root) {
    if (root->destroying) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* o : subtree) o->destroying = true;

    // Held as Refs because a hook may destroy other components of the list, which must then be
    // skipped.
    std::vector<Ref<Component>> hooks;
    for (GameObject* o : subtree) {
        for (const auto& c : o->components) hooks.emplace_back(c.get());
    }
    for (auto& ref : hooks) {
        Component* c = ref.Get();
        if (c && c->enabledCalled) {
            c->enabledCalled = false;
            CallHook(c, "OnDisable", [c] { c->OnDisable(); });
        }
    }
    for (auto& ref : hooks) {
        Component* c = ref.Get();
        // A component that a hook destroyed on its own has already had its OnDestroy, and the
        // destroying flag prevents a second call.
        if (c && c->awoken && !c->destroying) {
            c->destroying = true;
            CallHook(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }

    // Hooks may have added children; everything under the root goes.
    subtree.clear();
    CollectSubtree(root, subtree);
    Transform* rootTransform = root->transform();
    // Only the top of the subtree is unlinked; the links below it are left as they are.
    if (rootTransform->Parent()) {
        rootTransform->DetachFromParent();
    } else {
        RemoveRoot(root);
    }
    // Backwards means descendants before ancestors. For A with children B and C, and D under B,
    // the list is A, B, D, C and the walk is C, D, B, A.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        for (const auto& c : o->components) {
            c->destroying = true;
            routines.StopAll(c.get());
            c->MarkDestroyed();
            if (c->sceneSlot >= 0 && static_cast<std::size_t>(c->sceneSlot) < components.size()) components[c->sceneSlot] = nullptr;
        }
        o->MarkDestroyed();
        if (o->sceneSlot >= 0 && static_cast<std::size_t>(o->sceneSlot) < objects.size()) {
            objectGraveyard.push_back(std::move(objects[o->sceneSlot]));
        }
    }
    needsCompaction = true;
    Compact();
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (path.front() == '/') path.remove_prefix(1);
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        // For "A/B/C" the head "A" is matched against the roots and "B/C" is looked up below.
        // Several roots may share a name, so the search goes on until one holds an active match.
        for (GameObject* root : roots) {
            if (root->Name() != head || !root->ActiveInHierarchy()) continue;
            if (Transform* t = root->transform()->Find(path.substr(slash + 1)); t && t->gameObject()->ActiveInHierarchy())
                return t->gameObject();
        }
        return nullptr;
    }
    // The list keeps creation order, so the earliest created match wins. Null entries are objects
    // destroyed but not yet compacted away.
    for (const auto& o : objects) {
        if (o && o->IsAlive() && !o->destroying && o->ActiveInHierarchy() && o->Name() == nameOrPath) return o.get();
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects) {
        if (o && o->IsAlive() && !o->destroying && o->ActiveInHierarchy() && o->Tag() == tag) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& o : objects) {
        if (o && o->IsAlive() && !o->destroying && o->ActiveInHierarchy() && o->Tag() == tag) found.push_back(o.get());
    }
    return found;
}

void Scene::UnloadAll(bool keepSurvivors) {
    // Destroying a root changes the roots list, and its hooks may destroy other roots too, so the
    // targets are first copied out as Refs.
    std::vector<Ref<GameObject>> doomed;
    for (GameObject* root : roots) {
        if (!keepSurvivors || !root->SurvivesSceneChange()) doomed.emplace_back(root);
    }
    for (auto& ref : doomed) {
        if (GameObject* o = ref.Get()) DestroyImmediate(o);
    }
    pendingDestroy.clear();
    delayedDestroy.clear();
    Compact();
}

// Systems are not owned, and adding one twice has no effect. Step calls them through raw pointers,
// so a system must be removed before it is deleted.
void Scene::AddSystem(SceneSystem* system) {
    if (std::find(systems.begin(), systems.end(), system) == systems.end()) systems.push_back(system);
}
void Scene::RemoveSystem(SceneSystem* system) { std::erase(systems, system); }

// The application broadcasts do not check the started flag, so an enabled component can receive
// them before its Start has run.
void Scene::BroadcastApplicationPause(bool paused) {
    ForEachLive([paused](Component* c) { CallHook(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); }); });
}
void Scene::BroadcastApplicationFocus(bool focused) {
    ForEachLive([focused](Component* c) { CallHook(c, "OnApplicationFocus", [c, focused] { c->OnApplicationFocus(focused); }); });
}
void Scene::BroadcastApplicationQuit() {
    ForEachLive([](Component* c) { CallHook(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); }); });
}

// Sends the request to the scene that holds the target, not the active one, so a queued
// destruction waits for that scene's own Step.
void Destroy(Object* target, float delay) {
    if (!target || !target->IsAlive()) return;
    Scene* scene = nullptr;
    if (auto* o = dynamic_cast<GameObject*>(target)) scene = o->GetScene();
    if (auto* c = dynamic_cast<Component*>(target)) scene = c->gameObject()->GetScene();
    if (scene) scene->Destroy(target, delay);
}

void DestroyImmediate(Object* target) {
    if (!target || !target->IsAlive()) return;
    Scene* scene = nullptr;
    if (auto* o = dynamic_cast<GameObject*>(target)) scene = o->GetScene();
    if (auto* c = dynamic_cast<Component*>(target)) scene = c->gameObject()->GetScene();
    if (scene) scene->DestroyImmediate(target);
}

}  // namespace Engine

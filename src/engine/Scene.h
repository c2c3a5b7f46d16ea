// The one scene of the game: owns every object, runs the frame (fixed steps, Update,
// routines, LateUpdate, end-of-frame destruction) and answers scene queries.
//
// Frame order:
//   Start of components not started yet
//   for each whole fixed step due (catching up, at most maximumDeltaTime per frame):
//       FixedUpdate, systems' FixedStep (physics, contact delivery), routines waiting for it
//   Start of components enabled meanwhile, Update, routines (frames, seconds, conditions),
//   LateUpdate, systems' FrameEnd; then deferred destruction.
// Lists may change while they are walked: objects created during a pass wait for the next
// one, objects destroyed during a pass are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CoroutineScheduler.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace Engine {

class Component;

// Names a scene without its address, which a later scene may be given once this one is
// gone. `slot` is reused after the scene is destroyed; `generation` grows with every reuse
// of the slot, so the id of a destroyed scene never names the scene that follows it.
struct SceneId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no scene
    bool operator==(const SceneId&) const = default;
};

// Engine services stepped with the scene (physics, audio clean-up, ...).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void FrameStart() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void FrameEnd() {}
};

class Scene {
public:
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // The scene the game runs in. A default one exists until another is made active.
    static Scene& Active();
    static void SetActive(Scene* scene);

    SceneId Id() const { return id; }
    // The live scene with this id; nullptr once it is destroyed.
    static Scene* FromId(SceneId id);

    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr,
                                 std::unique_ptr<Transform> transform = nullptr);

    // One whole frame of `deltaSeconds` real time.
    void Step(float deltaSeconds);

    // Deferred to the end of the frame (or after `delay` seconds of game time).
    void Destroy(Object* target, float delay = 0);
    // At once: hooks run now, Refs read empty now. The memory stays until the frame ends,
    // so a caller up the stack is never left with a dangling pointer.
    void DestroyImmediate(Object* target);

    // Queries (active objects only unless said otherwise), in creation order.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components) {
            if (!c || !c->IsAlive() || c->destroying) continue;
            if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->IsActiveAndEnabled())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (Component* c : components) {
            if (!c || !c->IsAlive() || c->destroying) continue;
            if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->IsActiveAndEnabled())) found.push_back(t);
        }
        return found;
    }
    const std::vector<GameObject*>& Roots() const { return roots; }
    std::size_t ObjectCount() const;

    // Clears the scene for a new screen: every root not marked to survive is destroyed.
    void UnloadAll(bool keepSurvivors = true);

    CoroutineScheduler& Routines() { return routines; }

    void AddSystem(SceneSystem* system);
    void RemoveSystem(SceneSystem* system);

    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);
    void BroadcastApplicationQuit();

    // Asks the frame loop to end the run cleanly once this frame is done: the loop stops,
    // the quit is broadcast, and the process ends with `exitCode` (0: the game's Back on
    // its start menu; 2: the game cannot go on with its files, it has said why).
    void RequestQuit(int exitCode = 0) {
        quitRequested = true;
        quitCode = exitCode;
    }
    bool QuitRequested() const { return quitRequested; }
    int QuitCode() const { return quitCode; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void Register(Component* component);
    void AddRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    int RootIndexOf(const GameObject* object) const;
    void SetRootIndex(GameObject* object, int index);
    void DestroyObjectNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void RunPendingStarts();
    void RunDeferredDestruction();
    void Compact();
    template <class Fn>
    void ForEachLive(Fn&& fn);

    std::vector<std::unique_ptr<GameObject>> objects;  // creation order, null slots compacted
    std::vector<Component*> components;                // creation order, null slots compacted
    std::vector<GameObject*> roots;
    std::vector<std::unique_ptr<GameObject>> objectGraveyard;
    std::vector<std::unique_ptr<Component>> componentGraveyard;
    std::vector<Ref<Object>> pendingDestroy;
    struct DelayedDestroy {
        Ref<Object> target;
        float time;
    };
    std::vector<DelayedDestroy> delayedDestroy;
    std::vector<SceneSystem*> systems;
    CoroutineScheduler routines;
    SceneId id;
    bool quitRequested = false;
    int quitCode = 0;
    float fixedAccumulator = 0;
    int passDepth = 0;
    bool needsCompaction = false;
};

// Shorthands on the scene an object belongs to.
void Destroy(Object* target, float delay = 0);
void DestroyImmediate(Object* target);

}  // namespace Engine

// A named scene object: tag, layer, active flag, a Transform (or RectTransform for UI)
// and an ordered list of components. Objects are owned by their scene; keep Ref<> to
// objects that may be destroyed while you hold them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Object.h"

namespace Engine {

class Component;
class Transform;
class Scene;
class Collider2D;
struct Collision2D;

// A type that declares none of the physics hooks (nor does a base between it and
// Component). An override that cannot be seen from here counts as declared.
template <class T>
concept ContactHooksUnused = requires {
    requires std::is_same_v<decltype(&T::OnCollisionEnter2D), void (Component::*)(const Collision2D&)>;
    requires std::is_same_v<decltype(&T::OnCollisionExit2D), void (Component::*)(const Collision2D&)>;
    requires std::is_same_v<decltype(&T::OnTriggerEnter2D), void (Component::*)(Collider2D*)>;
    requires std::is_same_v<decltype(&T::OnTriggerExit2D), void (Component::*)(Collider2D*)>;
};

class GameObject final : public Object {
public:
    ~GameObject() override;

    // Creates an object in the active scene (active, untagged, layer 0), optionally
    // under a parent. `transform` replaces the plain Transform (a RectTransform for UI).
    static GameObject* Create(std::string name, Transform* parent = nullptr,
                              std::unique_ptr<Transform> transform = nullptr);

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    bool CompareTag(std::string_view value) const { return tag == value; }
    int Layer() const { return layer; }
    void SetLayer(int value);

    Transform* transform() const { return transformComponent; }
    Scene* GetScene() const { return scene; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    // Kept when the scene is cleared for a new level or screen (roots only, like children).
    void SetSurvivesSceneChange(bool value) { survivesSceneChange = value; }
    bool SurvivesSceneChange() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        if constexpr (ContactHooksUnused<T>) HearsNoContacts(*raw);
        Attach(std::move(component));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) found.push_back(t);
        }
        return found;
    }
    // Searches this object, then its children depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Searches this object, then its parents.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Called by the layer setter so physics can refilter the object's colliders.
    using LayerChangedHook = void (*)(GameObject&);
    static void SetLayerChangedHook(LayerChangedHook hook);

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene* scene, std::string name);
    void Attach(std::unique_ptr<Component> component);
    static void HearsNoContacts(Component& component);
    void RefreshHierarchyActivity();  // recompute activeInHierarchy below a change

    Scene* scene;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool survivesSceneChange = false;
    bool destroying = false;
    int sceneSlot = -1;
    Transform* transformComponent = nullptr;
    std::vector<std::unique_ptr<Component>> components;
};

}  // namespace Engine

// The child-walking lookups are defined at the end of Transform.h.
#include "engine/Transform.h"

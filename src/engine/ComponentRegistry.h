// Maps component type names used in templates ("SpriteRenderer") to a factory and a
// reader of the component's fields. Each component registers itself from its own .cpp:
//
//     INKBLOOM_REGISTER_COMPONENT(SpriteRenderer, [](SpriteRenderer& c, FieldReader& f) {
//         c.color = f.ColorValue("color", c.color);
//         c.sortingOrder = f.Int("sortingOrder", c.sortingOrder);
//     });
//
// (The libraries are linked whole, so these registrations are never dropped.)
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {

class Component;
class GameObject;
class Transform;

// Thrown for a template that cannot be loaded; the message names file, object and field.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one component's fields from its JSON object. Every field must be read: an
// unknown (unread) field is a load error, so a typo in a template never goes unnoticed.
class FieldReader {
public:
    // `where` is used in messages: "Prefabs/UI/PlayView: Canvas/btnHint: Button".
    FieldReader(const nlohmann::json& fields, std::string where);

    bool Has(std::string_view key) const;
    float Float(std::string_view key, float fallback);
    int Int(std::string_view key, int fallback);
    bool Bool(std::string_view key, bool fallback);
    std::string String(std::string_view key, const std::string& fallback);
    Vector2 Vector2Value(std::string_view key, Vector2 fallback);
    Vector3 Vector3Value(std::string_view key, Vector3 fallback);
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1.
    Color ColorValue(std::string_view key, Color fallback);
    std::vector<float> FloatList(std::string_view key);
    std::vector<std::string> StringList(std::string_view key);
    std::vector<Vector2> Vector2List(std::string_view key);
    // Raw access for fields with their own structure.
    const nlohmann::json* Raw(std::string_view key);

    // A reference to another object of the same template by relative path
    // ("../Panel/btnOk", "." for the object itself). Resolved once the whole tree
    // exists; `assign` gets the target object (nullptr when the path is empty).
    void ObjectReference(std::string_view key, std::function<void(GameObject*)> assign);

    // Throws TemplateError naming the unknown fields.
    void Finish() const;

    // From now on every key asked for (read or only tested with Has) is written down,
    // present or not: what ComponentRegistry::FieldNames lists.
    void RecordAskedKeys() { recording = true; }
    const std::vector<std::string>& AskedKeys() const { return asked; }
    [[noreturn]] void Fail(std::string_view key, const std::string& problem) const;
    const std::string& Where() const { return where; }

    struct PendingReference {
        std::string path;
        std::string field;
        std::function<void(GameObject*)> assign;
    };
    std::vector<PendingReference>& Pending() { return pending; }

private:
    const nlohmann::json* Get(std::string_view key);
    const nlohmann::json& fields;
    std::string where;
    void Ask(std::string_view key) const;
    std::vector<std::string> used;
    std::vector<PendingReference> pending;
    bool recording = false;
    mutable std::vector<std::string> asked;  // in first-asked order, once each
};

class ComponentRegistry {
public:
    using Factory = std::function<Component*(GameObject&)>;
    using Reader = std::function<void(Component&, FieldReader&)>;
    struct Entry {
        Factory create;
        Reader read;
    };

    static void Register(const std::string& typeName, Factory create, Reader read);
    // Transform kinds (RectTransform) are made before the object exists.
    using TransformFactory = std::function<std::unique_ptr<Transform>()>;
    static void RegisterTransform(const std::string& typeName, TransformFactory create);
    static std::unique_ptr<Transform> CreateTransform(std::string_view typeName);
    static const Entry* Find(std::string_view typeName);
    static std::vector<std::string> TypeNames();
    // The template fields the type's reader knows, in the order it asks for them: its
    // reader run once on an empty field list, for a component made on a scratch object
    // that is never switched on (no component code but the constructor runs). Empty for
    // a type without fields or an unknown type. This is what docs/templates.md lists.
    static std::vector<std::string> FieldNames(std::string_view typeName);

    template <class T>
    struct Registrar {
        Registrar(const char* typeName, std::function<void(T&, FieldReader&)> read) {
            Register(
                typeName, [](GameObject& go) -> Component* { return AddOrGet(go); },
                [read = std::move(read)](Component& c, FieldReader& f) {
                    if (read) read(static_cast<T&>(c), f);
                });
        }
        static Component* AddOrGet(GameObject& go);
    };
};

}  // namespace Engine

#include "engine/GameObject.h"

namespace Engine {
template <class T>
Component* ComponentRegistry::Registrar<T>::AddOrGet(GameObject& go) {
    // The Transform (or RectTransform) already exists on every object: templates fill it.
    if constexpr (std::is_base_of_v<Transform, T>) {
        return dynamic_cast<T*>(go.transform());
    } else {
        return go.AddComponent<T>();
    }
}
}  // namespace Engine

#define INKBLOOM_REGISTRAR_CAT2(a, b) a##b
#define INKBLOOM_REGISTRAR_CAT(a, b) INKBLOOM_REGISTRAR_CAT2(a, b)
#define INKBLOOM_REGISTER_COMPONENT(Type, ...)                                                        \
    static const ::Engine::ComponentRegistry::Registrar<Type> INKBLOOM_REGISTRAR_CAT(registrar_, __LINE__)( \
        #Type, __VA_ARGS__)

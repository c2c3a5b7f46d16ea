// Templates: JSON documents that describe a tree of objects with their components and
// fields (views, maps, effects). See docs/templates.md for the format.
//
//     GameObject* view = Template::Instantiate("Prefabs/UI/PlayView", canvas);
//
// The tree is built inactive, every field read and every reference resolved, and only
// then switched on, so Awake and OnEnable see a complete object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

class GameObject;
class Transform;
class Scene;

class Template {
public:
    // Parsed document from the resource root (cached); nullptr and an error log line
    // when the file is missing or not valid JSON.
    static std::shared_ptr<const Template> Load(std::string_view path);
    // Loads (through the cache) and instantiates; nullptr with an error log on failure.
    static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);

    // Builds the tree under parent (or as a root of the active scene). The root is named
    // "<name>(Clone)". On any error the partial tree is removed, the error logged with
    // the file, the object path and the field, and nullptr returned.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    // The same checks without running any component hook; returns the error text or "".
    std::string Validate() const;

    const std::string& Path() const { return path; }
    const nlohmann::json& Document() const { return document; }

    // A template from text (tests, tools).
    static std::shared_ptr<const Template> FromText(std::string path, std::string_view text);
    static void ClearCache();

    // Layer names in templates ("UI", "Gas") are turned into numbers by this resolver,
    // which the physics layer table installs; -1 means unknown.
    static void SetLayerResolver(std::function<int(std::string_view)> resolver);

private:
    Template(std::string path, nlohmann::json document);
    GameObject* Build(Transform* parent, Scene* scene, bool activate) const;

    std::string path;
    nlohmann::json document;
};

}  // namespace Engine

/*
 * Turns JSON documents into trees of game objects. Load parses and caches a document; Build walks
 * it with BuildNode, which creates an object, has FillObject set its fields, and recurses into
 * children and nested templates. References between objects are collected during the walk and
 * resolved once the tree is whole, because a target may be built after its holder. Failures travel
 * as exceptions to Build, which removes the partial tree and rethrows; Instantiate turns them into
 * a log line and nullptr, Validate into a text. The cache and the layer resolver are shared by the
 * whole process, without a lock.
 */
#include "engine/Template.h"

#include <map>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace Engine {
namespace {
// Entries are shared, so a template still held by a caller outlives ClearCache. std::less<> allows
// lookup by string_view without building a string.
std::map<std::string, std::shared_ptr<const Template>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache;
    return cache;
}
// Empty until SetLayerResolver is called; until then ReadLayer refuses layer names and takes
// numbers alone.
std::function<int(std::string_view)>& LayerResolver() {
    static std::function<int(std::string_view)> resolver;
    return resolver;
}

constexpr int kMaxNesting = 16;  // nested templates deeper than this are a loop
// Objects below objects, counted across nested templates. The views nest about six;
// a tree far deeper is a hostile or broken file, and building it recurses per level.
constexpr int kMaxObjectDepth = 64;

// State of one template's walk. A nested template gets a context of its own, so its errors name
// its own file; its references and, where needed, its root are handed back to the outer one.
struct BuildContext {
    std::string file;
    std::vector<std::pair<GameObject*, FieldReader::PendingReference>> references;  // holder, reference
    int depth = 0;
    GameObject* root = nullptr;  // the first object made, removed again if the build fails
    int objectDepth = 0;  // of the object being built, the root being 0
};

// Counts one object level while a node is built; throws past kMaxObjectDepth.
class ObjectLevel {
public:
    // The root raises the count to 1, so 64 levels pass with the root included and the 65th
    // throws. A constructor that throws gets no destructor call, hence the decrement before the
    // throw.
    ObjectLevel(BuildContext& c, const std::string& where) : ctx(c) {
        if (++ctx.objectDepth > kMaxObjectDepth) {
            --ctx.objectDepth;
            throw TemplateError(where + ": objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        }
    }
    ~ObjectLevel() { --ctx.objectDepth; }
    ObjectLevel(const ObjectLevel&) = delete;
    ObjectLevel& operator=(const ObjectLevel&) = delete;

private:
    BuildContext& ctx;
};

// Path for error messages, from the root down: an "Icon" in "Row" in the root "Panel" gives
// "Panel/Row/Icon". The walk ends at the root, so anything above it stays out; the root itself
// gives its bare name.
std::string ObjectPath(const GameObject* o, const GameObject* root) {
    std::string p = o->Name();
    for (const Transform* t = o->transform()->Parent(); t && o != root; t = t->Parent()) {
        if (t->gameObject() == root) {
            p = root->Name() + "/" + p;
            break;
        }
        p = t->gameObject()->Name() + "/" + p;
    }
    return p;
}

// "..", "." and child names separated by '/': resolved from the object that holds the field.
GameObject* ResolveRelative(GameObject* from, std::string_view path) {
    // From "Icon", the path "../Label" goes to the parent and then to its child "Label". Empty
    // parts are skipped like ".", so "a//b" equals "a/b". A step that leads nowhere leaves t null,
    // which ends the loop and gives nullptr.
    Transform* t = from->transform();
    while (!path.empty() && t) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..") {
            t = t->Parent();
        } else if (part != "." && !part.empty()) {
            t = t->Find(part);
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return t ? t->gameObject() : nullptr;
}

// A missing layer gives 0. Numbers must lie in 0..31; names go through the resolver, whose
// negative answer means unknown.
int ReadLayer(const nlohmann::json& node, const std::string& where) {
    if (!node.contains("layer")) return 0;
    const auto& v = node["layer"];
    if (v.is_number_integer()) {
        const int layer = v.get<int>();
        if (layer < 0 || layer > 31) throw TemplateError(where + ": field \"layer\": must be 0..31");
        return layer;
    }
    if (v.is_string()) {
        const int layer = LayerResolver() ? LayerResolver()(v.get<std::string>()) : -1;
        if (layer < 0) throw TemplateError(where + ": field \"layer\": unknown layer \"" + v.get<std::string>() + "\"");
        return layer;
    }
    // Reached by the other JSON kinds, including a number with a fraction such as 2.0.
    throw TemplateError(where + ": field \"layer\": expected a layer number or name");
}

// A misspelt key fails the build instead of being ignored. A new key read by BuildNode or
// FillObject must be added to this list too.
void CheckKeys(const nlohmann::json& node, const std::string& where) {
    static const char* known[] = {"name", "tag", "layer", "active", "transform", "components", "children", "template"};
    for (const auto& [key, value] : node.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) throw TemplateError(where + ": unknown key \"" + key + "\"");
    }
}

// Declared ahead because FillObject and BuildNode call each other.
GameObject* BuildNode(const nlohmann::json& node, Transform* parent, Scene* scene, BuildContext& ctx,
                      const std::string& objectPath);

// Fills an object BuildNode has just created: tag and layer, then transform, components and
// children. Components are therefore read after their own object's transform and before its
// children exist, so links to other objects have to wait in ctx.references.
void FillObject(GameObject* go, const nlohmann::json& node, Scene* scene, BuildContext& ctx, const std::string& where,
                const std::string& objectPath) {
    if (node.contains("tag")) {
        if (!node["tag"].is_string()) throw TemplateError(where + ": field \"tag\": expected a string");
        go->SetTag(node["tag"].get<std::string>());
    }
    go->SetLayer(ReadLayer(node, where));

    if (node.contains("transform")) {
        const auto& t = node["transform"];
        const std::string typeName = t.value("type", std::string("Transform"));
        const auto* entry = ComponentRegistry::Find(typeName);
        if (!entry) throw TemplateError(where + ": unknown transform type \"" + typeName + "\"");
        // The fields are read where they stand; "type" is marked read, not erased from a copy.
        FieldReader reader(t, where + ": " + typeName);
        (void)reader.Raw("type");
        // The transform already exists with the right type, chosen by MakeTransform; here its
        // fields are filled in.
        entry->read(*go->transform(), reader);
        reader.Finish();
        // Moved out now because the reader ends with this block. The holder is stored alongside,
        // as the path is resolved from it later.
        for (auto& r : reader.Pending()) ctx.references.emplace_back(go, std::move(r));
    }

    if (node.contains("components")) {
        if (!node["components"].is_array()) throw TemplateError(where + ": \"components\" must be a list");
        for (const auto& c : node["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                throw TemplateError(where + ": every component needs a \"type\"");
            const std::string typeName = c["type"].get<std::string>();
            const auto* entry = ComponentRegistry::Find(typeName);
            if (!entry) throw TemplateError(where + ": unknown component type \"" + typeName + "\"");
            // The component is attached before its fields are read. If reading throws, it is
            // removed with the rest of the tree by Build.
            Component* component = entry->create(*go);
            // Read in place: a copy of the fields would copy whatever nests inside them.
            FieldReader reader(c, where + ": " + typeName);
            (void)reader.Raw("type");
            // "enabled" is handled here for every component type, before the type's own read
            // function runs. Without the key the component keeps the state it was created with.
            if (const nlohmann::json* enabled = reader.Raw("enabled")) {
                if (!enabled->is_boolean()) throw TemplateError(where + ": " + typeName + ": field \"enabled\": expected true or false");
                component->SetEnabled(enabled->get<bool>());
            }
            entry->read(*component, reader);
            reader.Finish();
            for (auto& r : reader.Pending()) ctx.references.emplace_back(go, std::move(r));
        }
    }

    if (node.contains("children")) {
        if (!node["children"].is_array()) throw TemplateError(where + ": \"children\" must be a list");
        for (const auto& child : node["children"]) {
            if (!child.is_object()) throw TemplateError(where + ": every child must be an object");
            BuildNode(child, go->transform(), scene, ctx, objectPath);
        }
    }
}

// The type has to be settled before the object exists, since CreateGameObject takes the finished
// transform. nullptr, for a missing or plain "Transform", matches that function's default
// argument. FillObject relies on the check here that "transform" is an object.
std::unique_ptr<Transform> MakeTransform(const nlohmann::json& node, const std::string& where) {
    if (!node.contains("transform")) return nullptr;
    const auto& t = node["transform"];
    if (!t.is_object()) throw TemplateError(where + ": \"transform\" must be an object");
    const std::string typeName = t.value("type", std::string("Transform"));
    if (typeName == "Transform") return nullptr;
    auto transform = ComponentRegistry::CreateTransform(typeName);
    if (!transform) throw TemplateError(where + ": unknown transform type \"" + typeName + "\"");
    return transform;
}

// Builds one node and everything below it, and returns its object. parentPath serves error
// messages alone; the position in the tree comes from parent. A null parent marks the root of the
// whole build.
GameObject* BuildNode(const nlohmann::json& node, Transform* parent, Scene* scene, BuildContext& ctx,
                      const std::string& parentPath) {
    const std::string name = node.value("name", std::string("GameObject"));
    const std::string objectPath = parentPath.empty() ? name : parentPath + "/" + name;
    const std::string where = ctx.file + ": " + objectPath;
    // Lives until the function returns or throws, so the level is given back on both ways out and
    // siblings do not add up.
    const ObjectLevel level(ctx, where);
    CheckKeys(node, where);

    GameObject* go = nullptr;
    if (node.contains("template")) {
        // An instance of another template, optionally renamed and with extra children.
        if (!node["template"].is_string()) throw TemplateError(where + ": field \"template\": expected a path");
        // Counts templates inside templates, not siblings, as it is lowered again after a
        // successful build. Sixteen levels pass and the 17th throws, which is where a template
        // that names itself stops.
        if (++ctx.depth > kMaxNesting) throw TemplateError(where + ": templates nest too deeply (a loop?)");
        auto inner = Template::Load(node["template"].get<std::string>());
        if (!inner) throw TemplateError(where + ": template \"" + node["template"].get<std::string>() + "\" not found");
        // This node and the inner template's root are one object, so the level already counted
        // here is taken off again. With this node at level 3, the inner context starts at 2 and
        // its root counts as 3.
        BuildContext innerCtx{inner->Path(), {}, ctx.depth, nullptr, ctx.objectDepth - 1};
        try {
            go = BuildNode(inner->Document(), parent, scene, innerCtx, "");
        } catch (...) {
            // An outer root already set has the inner objects below it and takes them along. With
            // none set, this node is the root itself, and just the inner context knows what was
            // made.
            if (!ctx.root) ctx.root = innerCtx.root;  // so the failed build is cleaned up
            throw;
        }
        if (!ctx.root) ctx.root = go;
        // Inner references are resolved with the outer ones at the end of Build. They stay correct
        // because each path starts from its stored holder.
        for (auto& r : innerCtx.references) ctx.references.push_back(std::move(r));
        --ctx.depth;
        // The local name falls back to "GameObject", so the key is tested: without it the inner
        // template's own name stays.
        if (node.contains("name")) go->SetName(name);
        if (node.contains("active")) {
            if (!node["active"].is_boolean()) throw TemplateError(where + ": field \"active\": expected true or false");
            go->SetActive(node["active"].get<bool>());
        }
        if (node.contains("children")) {
            if (!node["children"].is_array()) throw TemplateError(where + ": \"children\" must be a list");
            for (const auto& child : node["children"]) {
                if (!child.is_object()) throw TemplateError(where + ": every child must be an object");
                BuildNode(child, go->transform(), scene, ctx, objectPath);
            }
        }
        return go;
    }

    go = scene->CreateGameObject(name, parent, MakeTransform(node, where));
    // Recorded before anything below can throw, so that Build can remove a half-made tree.
    if (!ctx.root) ctx.root = go;
    if (!parent) go->SetActive(false);  // the root stays off until the tree is complete
    if (node.contains("active")) {
        if (!node["active"].is_boolean()) throw TemplateError(where + ": field \"active\": expected true or false");
        // For the root the value is just checked here; Build applies it when the tree is finished.
        if (parent) go->SetActive(node["active"].get<bool>());
    }
    FillObject(go, node, scene, ctx, where, objectPath);
    return go;
}
}  // namespace

Template::Template(std::string p, nlohmann::json doc) : path(std::move(p)), document(std::move(doc)) {}

// Replaces the resolver for the whole process. It must be set before building templates that give
// layers by name.
void Template::SetLayerResolver(std::function<int(std::string_view)> resolver) { LayerResolver() = std::move(resolver); }

// The next Load of a path reads its file again; objects already built are not touched.
void Template::ClearCache() { Cache().clear(); }

// Checks just that the text is a JSON object. Unknown keys, types or layers come to light when the
// template is built or validated. The result is not put in the cache.
std::shared_ptr<const Template> Template::FromText(std::string path, std::string_view text) {
    std::string problem;
    auto doc = JsonReader::TryParse(text, "template", problem);
    if (!doc || !doc->is_object()) {
        // The reason names the byte or the depth, never the text.
        Log::Error("Template " + path + " is not a valid JSON object" + (problem.empty() ? "" : " (" + problem + ")"));
        return nullptr;
    }
    return std::shared_ptr<const Template>(new Template(std::move(path), std::move(*doc)));
}

// The cache key is the path as given, so two spellings of one file are two entries. Failures are
// not cached, and a later call tries the file again.
std::shared_ptr<const Template> Template::Load(std::string_view path) {
    if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    auto file = Resources::Find(path, {".json"});
    if (!file) {
        Log::Error("Template not found: " + std::string(path));
        return nullptr;
    }
    auto text = Resources::ReadFile(*file);
    if (!text) {
        Log::Error("Template could not be read: " + file->string());
        return nullptr;
    }
    auto t = FromText(std::string(path), *text);
    if (t) Cache().emplace(std::string(path), t);
    return t;
}

GameObject* Template::Instantiate(std::string_view path, Transform* parent) {
    auto t = Load(path);
    return t ? t->Instantiate(parent) : nullptr;
}

// Works in a fixed order: build the tree, resolve references, rename the root, attach it to the
// parent, switch it on. It throws on failure, after removing what was built.
GameObject* Template::Build(Transform* parent, Scene* scene, bool activate) const {
    BuildContext ctx{path, {}, 0, nullptr};
    // Build under no parent first so the whole tree is inactive while it is filled.
    GameObject* root = nullptr;
    try {
        root = BuildNode(document, nullptr, scene, ctx, "");
        // References resolve relative to the object that holds the field.
        for (auto& [owner, ref] : ctx.references) {
            // An empty path assigns nullptr; a path that finds no object is an error.
            GameObject* target = ref.path.empty() ? nullptr : ResolveRelative(owner, ref.path);
            if (!ref.path.empty() && !target)
                throw TemplateError(path + ": " + ObjectPath(owner, root) + ": field \"" + ref.field +
                                    "\": no object at \"" + ref.path + "\"");
            ref.assign(target);
        }
        // Done after the references are resolved, so their error messages show the name from the
        // document, "Panel" and not "Panel(Clone)".
        root->SetName(root->Name() + "(Clone)");
    } catch (const std::exception&) {
        // ctx.root is used because root is still null when BuildNode itself threw. It is null too
        // if the failure came before the first object.
        if (ctx.root) scene->DestroyImmediate(ctx.root);
        throw;
    }
    // Attached after the references are resolved, so a ".." path cannot climb out of the template
    // into the parent's tree.
    if (parent) root->transform()->SetParent(parent, false);
    // Switched on last, with fields, references and parent in place. BuildNode has already checked
    // that "active" is true or false; without the key the root goes on.
    if (activate) root->SetActive(document.value("active", true));
    return root;
}

// Builds in the parent's scene, or in the active one without a parent. A failed build is logged
// and gives nullptr, so callers must check the result.
GameObject* Template::Instantiate(Transform* parent) const {
    Scene* scene = parent && parent->gameObject() ? parent->gameObject()->GetScene() : &Scene::Active();
    try {
        return Build(parent, scene, true);
    } catch (const std::exception& e) {
        Log::Error(std::string("Template load failed: ") + e.what());
        return nullptr;
    }
}

// Tries a full build in a scene of its own, without switching the root on at the end, and returns
// the error text or an empty string. Nested templates are loaded on the way and stay in the cache.
std::string Template::Validate() const {
    Scene scratch;
    try {
        GameObject* root = Build(nullptr, &scratch, false);
        scratch.DestroyImmediate(root);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace Engine

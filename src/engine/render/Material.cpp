/*
 * Stores a material's colours, floats and textures in separate maps by property name, and builds
 * materials from JSON documents. Load checks a process-wide cache first; on a miss the file's text
 * is parsed and passed to FromJson, which throws at the first bad field. Load catches that, logs
 * it and falls back to a plain material, while direct callers of FromJson must catch it
 * themselves. Materials are handed out as shared pointers, so a change made through one holder
 * shows for every other holder of that object.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace Engine {
namespace {
// Built on the first call, so it is ready even if a material is loaded while other statics are
// still being set up. The transparent std::less<> lets a string_view be looked up without making a
// std::string.
std::map<std::string, std::shared_ptr<Material>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> cache;
    return cache;
}

// The match is exact and case-sensitive: "Alpha" throws.
BlendMode ParseBlend(const std::string& text, const std::string& where) {
    if (text == "alpha") return BlendMode::Alpha;
    if (text == "additive") return BlendMode::Additive;
    if (text == "opaque") return BlendMode::Opaque;
    throw std::runtime_error(where + ": \"blend\" must be \"alpha\", \"additive\" or \"opaque\", not \"" + text + "\"");
}
}  // namespace

Material::Material(std::string name_) : name(std::move(name_)) {}

std::shared_ptr<Material> Material::Create(std::string name) { return std::make_shared<Material>(std::move(name)); }

// The property maps are copied but the textures in them are shared pointers, so both materials
// still point at the same Texture objects. The copy is not put in the cache.
std::shared_ptr<Material> Material::Clone() const { return std::make_shared<Material>(*this); }

// True as well for a texture property set to null, where GetTexture returns nullptr just as it
// does for an absent one.
bool Material::HasProperty(std::string_view property) const {
    return colors.contains(property) || floats.contains(property) || textures.contains(property);
}

Color Material::GetColor(std::string_view property, Color fallback) const {
    auto it = colors.find(property);
    return it == colors.end() ? fallback : it->second;
}
void Material::SetColor(std::string_view property, Color value) {
    // Looking first means that overwriting an existing property makes no key string; only a new
    // name pays for one.
    if (auto it = colors.find(property); it != colors.end()) {
        it->second = value;
    } else {
        colors.emplace(std::string(property), value);
    }
}

float Material::GetFloat(std::string_view property, float fallback) const {
    auto it = floats.find(property);
    return it == floats.end() ? fallback : it->second;
}
void Material::SetFloat(std::string_view property, float value) {
    if (auto it = floats.find(property); it != floats.end()) {
        it->second = value;
    } else {
        floats.emplace(std::string(property), value);
    }
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}
void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> value) {
    if (auto it = textures.find(property); it != textures.end()) {
        it->second = std::move(value);
    } else {
        textures.emplace(std::string(property), std::move(value));
    }
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& document, const std::string& where) {
    if (!document.is_object()) throw std::runtime_error(where + ": a material must be a JSON object");
    auto material = Create(document.value("name", std::string("Material")));
    for (const auto& [key, value] : document.items()) {
        if (key == "name") {
            if (!value.is_string()) throw std::runtime_error(where + ": \"name\" must be a string");
        } else if (key == "shader") {
            if (!value.is_string()) throw std::runtime_error(where + ": \"shader\" must be a string");
            material->shader = value.get<std::string>();
        } else if (key == "blend") {
            if (!value.is_string()) throw std::runtime_error(where + ": \"blend\" must be a string");
            // Without a "blend" field the material keeps the class default, Alpha.
            material->blendMode = ParseBlend(value.get<std::string>(), where);
        } else if (key == "colors") {
            if (!value.is_object()) throw std::runtime_error(where + ": \"colors\" must be an object");
            FieldReader reader(value, where + ": colors");
            for (const auto& [property, ignored] : value.items()) {
                (void)ignored;
                material->SetColor(property, reader.ColorValue(property, Color::White()));
            }
        } else if (key == "floats") {
            if (!value.is_object()) throw std::runtime_error(where + ": \"floats\" must be an object");
            for (const auto& [property, number] : value.items()) {
                const auto finite = JsonReader::FiniteFloat(number);
                if (!finite) throw std::runtime_error(where + ": floats." + property + " must be a finite number");
                material->SetFloat(property, *finite);
            }
        } else if (key == "textures") {
            if (!value.is_object()) throw std::runtime_error(where + ": \"textures\" must be an object");
            for (const auto& [property, path] : value.items()) {
                if (!path.is_string()) throw std::runtime_error(where + ": textures." + property + " must be a resource path");
                material->SetTexture(property, Texture::Load(path.get<std::string>()));
            }
        } else {
            // One unknown field rejects the whole document, so a misspelt key is reported instead
            // of being silently ignored.
            throw std::runtime_error(where + ": unknown material field \"" + key + "\"");
        }
    }
    return material;
}

std::shared_ptr<Material> Material::Load(std::string_view path) {
    auto& cache = Cache();
    // The key is the path exactly as given, so two spellings that reach one file give two separate
    // materials.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<Material> material;
    if (auto file = Resources::Find(path, {".json"})) {
        try {
            auto text = Resources::ReadFile(*file);
            material = FromJson(JsonReader::Parse(text.value_or(""), "material"), std::string(path));
        } catch (const std::exception& e) {
            Log::Error("Material " + std::string(path) + " unreadable: " + e.what());
        }
    } else {
        Log::Warning("Material not found: " + std::string(path));
    }
    if (!material) material = Create(std::string(path));
    cache.emplace(std::string(path), material);
    return material;
}

// Materials still held elsewhere stay alive, but the next Load of their path makes a new object
// that no longer shares changes with them.
void Material::ClearCache() { Cache().clear(); }

}  // namespace Engine

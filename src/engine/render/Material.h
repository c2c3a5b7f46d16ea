// How a renderer draws: named properties read by the drawing code ("_Color" tint,
// "_MainTex" picture, "_Cutoff", "_Stroke", ... for the liquid) and a blend mode.
// Shared between renderers: changing a shared material changes every user at once.
//
// A material resource is a JSON document ("Materials/Water" -> Materials/Water.json):
//     {"name": "Water", "shader": "Liquid/Surface", "blend": "alpha",
//      "colors": {"_Color": "#3FA9F5FF"}, "floats": {"_Cutoff": 0.5},
//      "textures": {"_MainTex": "Texture/dash"}}
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace Engine {

class Material {
public:
    explicit Material(std::string name = "Material");

    static std::shared_ptr<Material> Create(std::string name = "Material");
    // Through the cache (one shared object per path). A missing or broken document is
    // logged and gives a plain material.
    static std::shared_ptr<Material> Load(std::string_view path);
    // From a JSON object of the form above; throws std::runtime_error naming the field.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& document, const std::string& where);
    static void ClearCache();

    // A separate copy with the same properties (for per-object changes).
    std::shared_ptr<Material> Clone() const;

    std::string name;
    std::string shader;  // which look the drawing code gives it (informative for plain sprites)
    BlendMode blendMode = BlendMode::Alpha;

    bool HasProperty(std::string_view property) const;
    Color GetColor(std::string_view property, Color fallback = Color::White()) const;
    void SetColor(std::string_view property, Color value);
    float GetFloat(std::string_view property, float fallback = 0) const;
    void SetFloat(std::string_view property, float value);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> value);

    // Shorthands for "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> value) { SetTexture("_MainTex", std::move(value)); }

private:
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
};

}  // namespace Engine

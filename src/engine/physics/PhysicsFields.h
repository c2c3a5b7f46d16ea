// Template fields shared by the physics components.
#pragma once

#include <memory>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/physics/PhysicsMaterial2D.h"

namespace Engine {

class Collider2D;

namespace PhysicsFields {

// {"friction": 0.1, "bounciness": 0.2, "name": "Line"}; nullptr when the field is absent.
inline std::shared_ptr<PhysicsMaterial2D> ReadMaterial(FieldReader& f, std::string_view key) {
    const nlohmann::json* raw = f.Raw(key);
    if (!raw) return nullptr;
    if (!raw->is_object()) f.Fail(key, "expected {\"friction\": .., \"bounciness\": ..}");
    auto material = std::make_shared<PhysicsMaterial2D>();
    for (const auto& [name, value] : raw->items()) {
        if (name == "friction" || name == "bounciness") {
            if (!value.is_number()) f.Fail(key, "\"" + name + "\" must be a number");
            (name == "friction" ? material->friction : material->bounciness) = value.get<float>();
        } else if (name == "name") {
            if (!value.is_string()) f.Fail(key, "\"name\" must be a string");
            material->name = value.get<std::string>();
        } else {
            f.Fail(key, "unknown material field \"" + name + "\"");
        }
    }
    return material;
}

// isTrigger, offset, density, sharedMaterial.
void ReadColliderFields(Collider2D& c, FieldReader& f);

}  // namespace PhysicsFields
}  // namespace Engine

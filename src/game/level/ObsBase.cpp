/*
 * Gives obstacles their shared ending, their layout record and their template fields. The record
 * combines the virtual model name with the object's local transform and its link to a parent
 * obstacle.
 */
#include "game/level/ObsBase.h"

#include <typeinfo>

#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "game/data/JsonTools.h"

namespace Game {

// The exact type is compared, so a derived class without its own override reports an empty name,
// not "base".
std::string ObsBase::GetModelName() const { return typeid(*this) == typeid(ObsBase) ? "base" : ""; }

void ObsBase::EndLife() {
    // Set before switching off, so Unregister already sees the obstacle as died.
    IsDiedObj = true;
    SetEnabled(false);
}

JsonMapElement ObsBase::GetJson() const {
    JsonMapElement element;
    element.name = GetModelName();
    element.index = index;
    if (const Engine::Transform* parent = transform() ? transform()->Parent() : nullptr) {
        // Only the direct parent is looked at; an obstacle further up is not recorded.
        if (const auto* owner = parent->gameObject()->GetComponent<ObsBase>()) element.parentIndex = owner->index;
    }
    if (const Engine::Transform* t = transform()) {
        element.pos = JsonTools::GetJsonStringForVector3(t->LocalPosition());
        element.euler = JsonTools::GetJsonStringForVector3(t->LocalEulerAngles());
        element.scale = JsonTools::GetJsonStringForVector3(t->LocalScale());
    }
    return element;
}

void ObsBase::ReadFields(ObsBase& obstacle, Engine::FieldReader& f) {
    ObjModel::ReadFields(obstacle, f);
    obstacle.index = f.Int("index", obstacle.index);
}

INKBLOOM_REGISTER_COMPONENT(ObsBase, [](ObsBase& c, Engine::FieldReader& f) { ObsBase::ReadFields(c, f); });

}  // namespace Game

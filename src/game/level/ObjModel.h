// Root of the playfield's component tree (obstacles, cups, particles): an object name
// from a fixed list, and a lookup of components up the hierarchy.
#pragma once

#include <optional>
#include <string_view>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace Engine {
class FieldReader;
}

namespace Game {

// Names of playfield objects. The game relies on None, Player and Enemy; the rest only
// name objects.
enum class ObjName : int {
    None = 0,
    Player = 1,
    Enemy = 2,
    Cup = 3,
    Obstacle = 4,
    Sponge = 5,
    Bound = 6,
    Emitter = 7,
};

// The member's name ("Player"); empty for values outside the list.
std::string_view ObjNameText(ObjName name);
std::optional<ObjName> ObjNameFromText(std::string_view text);

class ObjModel : public Engine::Component {
public:
    ObjName objName = ObjName::None;

    // The nearest component of type T on this object or one of its ancestors.
    template <class T>
    T* GetParentObj() const {
        return gameObject() ? gameObject()->GetComponentInParent<T>() : nullptr;
    }

    // "objName" (a member name such as "Player").
    static void ReadFields(ObjModel& model, Engine::FieldReader& fields);
};

}  // namespace Game

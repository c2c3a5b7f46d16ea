/*
 * Registers the prize item as a component and fills its icon and text from the template's object
 * references, leaving a field null when its object is missing.
 */
#include "game/ui/TurntableRewardItem.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(TurntableRewardItem, [](TurntableRewardItem& c, Engine::FieldReader& f) {
    f.ObjectReference("icon", [&c](Engine::GameObject* go) { c.icon = go ? go->GetComponent<Engine::Image>() : nullptr; });
    f.ObjectReference("text", [&c](Engine::GameObject* go) { c.text = go ? go->GetComponent<Engine::Text>() : nullptr; });
});

}  // namespace Game

/*
 * Reads a group's settings and answers whether the groups from an object up to its root allow
 * interaction.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/ComponentRegistry.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(CanvasGroup, [](CanvasGroup& c, FieldReader& f) {
    c.alpha = f.Float("alpha", c.alpha);
    c.interactable = f.Bool("interactable", c.interactable);
    c.blocksRaycasts = f.Bool("blocksRaycasts", c.blocksRaycasts);
});

// One enabled group that is not interactable is enough to refuse; a nearer interactable group
// cannot override it. A null object is allowed.
bool CanvasGroup::AllowsInteraction(const GameObject* object) {
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->Parent()) {
        for (const auto& c : t->gameObject()->Components()) {
            if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->IsAlive() && group->Enabled()) {
                if (!group->interactable) return false;
            }
        }
    }
    return true;
}

}  // namespace Engine

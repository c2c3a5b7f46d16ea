// Fades a whole subtree (alpha multiplies down the tree), and can make it ignore
// touches (blocksRaycasts) or switch its buttons off (interactable).
#pragma once

#include "engine/Component.h"

namespace Engine {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // False when any enabled group above (or on) this object is not interactable.
    static bool AllowsInteraction(const GameObject* object);
};

}  // namespace Engine

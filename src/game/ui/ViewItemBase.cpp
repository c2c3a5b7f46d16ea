/*
 * Enters the do-nothing list cell into the engine's component registry.
 */
#include "game/ui/ViewItemBase.h"

#include "engine/ComponentRegistry.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(ViewItemBase, nullptr);

}  // namespace Game

/*
 * Registers Mask for loading, with showMaskGraphic as its one readable field.
 */
#include "engine/ui/Mask.h"

#include "engine/ComponentRegistry.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(Mask, [](Mask& m, FieldReader& f) { m.showMaskGraphic = f.Bool("showMaskGraphic", m.showMaskGraphic); });

}  // namespace Engine

// Clips the children of its object to its rectangle (scroll views): they are drawn only
// inside it and receive touches only inside it. The object's own graphic is drawn
// unless showMaskGraphic is off.
#pragma once

#include "engine/Component.h"

namespace Engine {

class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

}  // namespace Engine

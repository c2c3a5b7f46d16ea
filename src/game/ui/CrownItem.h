// One crown slot of the play and score views: the slot, its background (score view
// only) and the crown icon shown while the crown is held.
#pragma once

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace Game {

struct CrownItem {
    Engine::Ref<Engine::GameObject> objItem;
    Engine::Ref<Engine::GameObject> objCrownBg;
    Engine::Ref<Engine::GameObject> objCronwIcon;
};

}  // namespace Game

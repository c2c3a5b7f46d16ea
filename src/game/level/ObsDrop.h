// Rigid pieces of a map. A drop hangs still while the player draws and falls (or tips)
// once the pouring starts, like a cup. A flower piece is a plain rigid obstacle.
#pragma once

#include "game/level/ObsRigidbody.h"

namespace Game {

class ObsDrop : public ObsRigidbody {
public:
    // The rigid-body step, then listens to "Event_StartGeneratorFlowObj".
    void Register() override;
    // Held in place again, then stops listening.
    void Unregister() override;
    // "Event_StartGeneratorFlowObj": the piece starts to fall.
    void OnGeneratorFlowObj();
};

class ObsFlower : public ObsRigidbody {};

}  // namespace Game

// The out-of-bounds trigger around the playfield: a cup that falls into it while the
// player can still draw restarts the level. A cup's colliders sit on children of the cup,
// so a collider whose parent object's name contains "Cup" belongs to a cup.
#pragma once

#include "game/level/ObsBase.h"

namespace Engine {
class Collider2D;
}

namespace Game {

class ObsBoundRestartGame : public ObsBase {
public:
    void OnTriggerEnter2D(Engine::Collider2D* other) override;

    // Whether the collider is part of a cup (its parent object's name contains "Cup").
    static bool IsCupCollider(const Engine::Collider2D* other);
};

}  // namespace Game

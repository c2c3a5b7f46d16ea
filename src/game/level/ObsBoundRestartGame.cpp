/*
 * Restarts the level when a cup's collider enters this trigger while drawing is enabled. The cup
 * is recognised by its object's name alone, so renaming cup objects in a template affects this
 * check.
 */
#include "game/level/ObsBoundRestartGame.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/level/LevelHooks.h"

namespace Game {

bool ObsBoundRestartGame::IsCupCollider(const Engine::Collider2D* other) {
    if (!other || !other->transform()) return false;
    // Only the direct parent counts, and case matters: a collider under "Cup1" matches, one under
    // "cup1" or two levels below the cup does not.
    const Engine::Transform* parent = other->transform()->Parent();
    return parent && parent->gameObject()->Name().find("Cup") != std::string::npos;
}

void ObsBoundRestartGame::OnTriggerEnter2D(Engine::Collider2D* other) {
    // After a win drawing is off: a cup tipping over then changes nothing.
    if (IsCupCollider(other) && LevelHooks::IsDrawLineEnable()) LevelHooks::RestartGame();
}

INKBLOOM_REGISTER_COMPONENT(ObsBoundRestartGame,
                            [](ObsBoundRestartGame& c, Engine::FieldReader& f) { ObsBase::ReadFields(c, f); });

}  // namespace Game

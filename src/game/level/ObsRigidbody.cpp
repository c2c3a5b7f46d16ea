/*
 * Switches an obstacle's body between dynamic and kinematic, caching the body reference that
 * derived obstacles share through SetRigidbodyState.
 */
#include "game/level/ObsRigidbody.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"

namespace Game {

void ObsRigidbody::Register() {
    mbody2D = GetComponent<Engine::Rigidbody2D>();
    SetRigidbodyState(onStartBody);
}

void ObsRigidbody::Unregister() { SetRigidbodyState(false); }

void ObsRigidbody::SetRigidbodyState(bool add) {
    Engine::Rigidbody2D* body = mbody2D.Get();
    // Looks again when the cached reference is empty, so a body added after Register is still
    // found.
    if (!body) {
        body = GetComponent<Engine::Rigidbody2D>();
        mbody2D = body;
    }
    if (add) {
        // Only the dynamic case creates a body; holding an object that has none in place needs
        // nothing.
        if (!body && gameObject()) {
            body = gameObject()->AddComponent<Engine::Rigidbody2D>();
            mbody2D = body;
        }
        if (!body) return;
        body->SetBodyType(Engine::RigidbodyType2D::Dynamic);
        body->SetSimulated(true);
    } else if (body) {
        // The simulated flag is left as it was.
        body->SetBodyType(Engine::RigidbodyType2D::Kinematic);
    }
}

void ObsRigidbody::ReadFields(ObsRigidbody& obstacle, Engine::FieldReader& f) {
    ObsBase::ReadFields(obstacle, f);
    obstacle.onStartBody = f.Bool("onStartBody", obstacle.onStartBody);
}

INKBLOOM_REGISTER_COMPONENT(ObsRigidbody, [](ObsRigidbody& c, Engine::FieldReader& f) { ObsRigidbody::ReadFields(c, f); });

}  // namespace Game

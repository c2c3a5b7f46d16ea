// An obstacle with a 2D body that can be switched between simulated (dynamic) and held
// in place (kinematic). Cups, falling drops and the liquid particle are of this kind.
#pragma once

#include "engine/Object.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/level/ObsBase.h"

namespace Game {

class ObsRigidbody : public ObsBase {
public:
    // Whether the body is simulated from the moment the obstacle registers.
    bool onStartBody = false;
    Engine::Ref<Engine::Rigidbody2D> mbody2D;

    // Takes the object's body (if it has one), then SetRigidbodyState(onStartBody).
    void Register() override;
    // SetRigidbodyState(false).
    void Unregister() override;
    // true: makes sure the object has a body (adding one) and makes it dynamic and
    // simulated; false: a body the object has becomes kinematic, so it stops reacting to
    // forces and keeps its place.
    void SetRigidbodyState(bool add);

    // objName, index, onStartBody.
    static void ReadFields(ObsRigidbody& obstacle, Engine::FieldReader& fields);
};

}  // namespace Game

// Helpers of the object-model tree for objects that react to being touched.
// TriggerMoment names its object after its objName and tells players from enemies by
// name; its handlers for volume triggers (which this 2D game has none of) only log, and
// only when isEnableLog is set. CollisionMoment gives derived types empty 2D contact
// handlers to fill.
#pragma once

#include "game/level/ObjModel.h"

namespace Engine {
class Collider2D;
struct Collision2D;
}  // namespace Engine

namespace Game {

class TriggerMoment : public ObjModel {
public:
    bool isEnableLog = false;

    // The creation step: a named object takes the member's name ("Player").
    void Awake() override;
    static bool IsPlayer(const Engine::GameObject* obj);
    static bool IsEnemy(const Engine::GameObject* obj);

    virtual void OnTriggerEnter(Engine::GameObject* other);
    virtual void OnTriggerStay(Engine::GameObject* other);
    virtual void OnTriggerExit(Engine::GameObject* other);
};

class CollisionMoment : public ObjModel {
public:
    void OnCollisionEnter2D(const Engine::Collision2D&) override {}
    void OnCollisionExit2D(const Engine::Collision2D&) override {}
    void OnTriggerEnter2D(Engine::Collider2D*) override {}
    void OnTriggerExit2D(Engine::Collider2D*) override {}
};

}  // namespace Game

// What a collision callback receives. Seen from the object whose hook runs:
// `collider` / `rigidbody` are the other side, `otherCollider` / `otherRigidbody` this
// object's own side (the familiar naming). The pointers are valid during the callback;
// keep a Ref<> to hold on to them.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

struct ContactPoint2D {
    Vector2 point;        // world position
    Vector2 normal;       // points from the other collider towards this one
    float separation = 0; // negative when overlapping
};

struct Collision2D {
    Collider2D* collider = nullptr;        // the other collider
    Collider2D* otherCollider = nullptr;   // this object's collider in the contact
    Rigidbody2D* rigidbody = nullptr;      // the other collider's body (nullptr when it has none)
    Rigidbody2D* otherRigidbody = nullptr; // this side's body
    std::vector<ContactPoint2D> contacts;  // empty for an exit
    Vector2 relativeVelocity;              // other's velocity minus this side's, when the contact began

    GameObject* gameObject() const;  // the other collider's object
    Transform* transform() const;
    int ContactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace Engine

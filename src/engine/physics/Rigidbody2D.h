// A body that moves under physics. The body follows its object's transform when game
// code moves it (it is teleported before the next step) and writes its position and
// turn back to the transform after each step (z is kept). Colliders on the object and
// on children without a rigidbody of their own are its shapes.
//
// Switching the component (or its object) off takes the body out of the world; its
// colliders wait for it. Destroying it hands the colliders to the next rigidbody up the
// hierarchy, or to static bodies of their own.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Body;

namespace Engine {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };
// Continuous keeps fast bodies from passing through other moving bodies (Box2D bullet).
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };

class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D BodyType() const { return bodyType; }
    // Dynamic -> kinematic stops the body where it is (velocity zeroed), so that a body
    // switched to kinematic keeps its place; kinematic -> dynamic starts from rest.
    void SetBodyType(RigidbodyType2D type);
    bool IsKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool value) { SetBodyType(value ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }

    // Off: the body and its colliders take no part in the simulation (exits delivered).
    bool Simulated() const { return simulated; }
    void SetSimulated(bool value);

    // Mass in kg. With useAutoMass the mass comes from the colliders' area and density.
    float Mass() const;
    void SetMass(float value);
    bool UseAutoMass() const { return useAutoMass; }
    void SetUseAutoMass(bool value);
    float GravityScale() const { return gravityScale; }
    void SetGravityScale(float value);
    float LinearDrag() const { return linearDrag; }
    void SetLinearDrag(float value);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float value);
    bool FreezeRotation() const { return freezeRotation; }
    void SetFreezeRotation(bool value);
    bool SleepingAllowed() const { return sleepingAllowed; }
    void SetSleepingAllowed(bool value);
    CollisionDetectionMode2D CollisionDetection() const { return collisionDetection; }
    void SetCollisionDetection(CollisionDetectionMode2D mode);
    // Material of attached colliders that have none of their own.
    const std::shared_ptr<PhysicsMaterial2D>& SharedMaterial() const { return sharedMaterial; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

    Vector2 Velocity() const;
    void SetVelocity(Vector2 value);
    // Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // The body's pose; setting it teleports the body and its transform at once.
    Vector2 Position() const;
    void SetPosition(Vector2 value);
    float Rotation() const;  // degrees
    void SetRotation(float degrees);
    Vector2 WorldCenterOfMass() const;

    // Moves the body to the point during the next step, pushing what is in the way
    // (for kinematic bodies; dynamic ones are moved the same way for that one step).
    // Box2D moves a body at most 2 units per step: a farther target is not reached.
    void MovePosition(Vector2 target);
    void MoveRotation(float degrees);

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool IsAwake() const;
    bool IsSleeping() const { return !IsAwake(); }
    void Sleep();
    void WakeUp();

    // True while the body exists in the world (enabled, active, simulated or not).
    bool HasBody() const { return body != nullptr; }
    int AttachedColliderCount() const { return static_cast<int>(colliders.size()); }
    bool IsTouching(const Collider2D* other) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;

    void ApplyMass();
    void ApplyBodySettings();

    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    bool simulated = true;
    float mass = 1.0f;
    bool useAutoMass = false;
    float gravityScale = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    bool sleepingAllowed = true;
    CollisionDetectionMode2D collisionDetection = CollisionDetectionMode2D::Discrete;
    std::shared_ptr<PhysicsMaterial2D> sharedMaterial;

    // Kept while there is no body, handed to the body when it is made.
    Vector2 velocity;
    float angularVelocity = 0;  // radians per second
    bool awake = true;
    bool awakeBeforeStep = false;
    float writtenAngle = 0;  // radians last written to or read from the transform

    // World bookkeeping.
    PhysicsWorld* world = nullptr;
    b2Body* body = nullptr;
    Transform* bodyTransform = nullptr;  // its object's, kept while in the world (saves lookups per step)
    std::vector<Collider2D*> colliders;  // attached, with or without shapes in the world
    unsigned long long syncedVersion = 0;
    // The transform version the colliders on this body's own object were last checked
    // or written at (see Collider2D::ridingOn), and how many ride on it.
    unsigned long long collidersVersion = 0;
    int ridingColliders = 0;
    int worldSlot = -1;
    bool hasMoveTarget = false;
    Vector2 moveTarget;
    bool hasMoveRotation = false;
    float moveRotation = 0;  // radians
    bool restoreVelocity = false;
    Vector2 velocityBeforeMove;
    float angularVelocityBeforeMove = 0;
};

}  // namespace Engine

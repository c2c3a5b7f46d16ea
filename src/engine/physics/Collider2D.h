// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its object
// or above it (attachedRigidbody); its shape is placed in that body's frame through the
// transforms in between (offset, rotation, scale). With no rigidbody above it the
// collider lives on a static body of its own that follows its transform.
//
// Switching the collider (or its object) off removes its shapes from the world; the
// exits of whatever it touched are delivered at that moment.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Affine2D.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Body;
class b2Fixture;

namespace Engine {

class PhysicsWorld;
class Rigidbody2D;

// One convex piece of a collider, already in the body's frame.
struct ShapePiece {
    enum class Kind { Polygon, Circle, Edge };
    Kind kind = Kind::Polygon;
    std::array<Vector2, 8> points{};  // polygon corners (any order) or the two edge ends
    int count = 0;
    Vector2 center;                   // circle
    float radius = 0;                 // circle radius, or extra rounding of an edge
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool value);
    Vector2 Offset() const { return offset; }
    void SetOffset(Vector2 value);
    // Used for the body's mass when its rigidbody computes mass from its colliders.
    float Density() const { return density; }
    void SetDensity(float value);
    // Own material; without one the rigidbody's is used, else the default (0.4, 0).
    const std::shared_ptr<PhysicsMaterial2D>& SharedMaterial() const { return sharedMaterial; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

    // The nearest Rigidbody2D on this object or its parents (also when it is switched off).
    Rigidbody2D* AttachedRigidbody() const;
    // True while the collider's shapes are in the world.
    bool IsInSimulation() const { return !fixtures.empty(); }
    // Number of Box2D shapes it is made of (a concave polygon is several).
    int ShapeCount() const { return static_cast<int>(fixtures.size()); }

    bool OverlapPoint(Vector2 worldPoint) const;
    // Touching now (after the last physics step), as a trigger or a collision.
    bool IsTouching(const Collider2D* other) const;

protected:
    Collider2D() = default;

    // Appends the collider's pieces mapped by `toBody` (collider-local -> body frame).
    virtual void BuildShapes(const Affine2D& toBody, std::vector<ShapePiece>& out) const = 0;
    // Call after any change of the shape's own values.
    void ShapeChanged();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;

    // Nearest live Rigidbody2D upwards, skipping `exclude` (one being removed).
    Rigidbody2D* FindRigidbody(const Rigidbody2D* exclude) const;
    const PhysicsMaterial2D& EffectiveMaterial() const;
    void ApplyMaterial();

    bool isTrigger = false;
    Vector2 offset;
    float density = 1.0f;
    std::shared_ptr<PhysicsMaterial2D> sharedMaterial;

    // World bookkeeping.
    PhysicsWorld* world = nullptr;
    bool inWorld = false;              // enabled and active: wants shapes
    Transform* shapeTransform = nullptr;  // its object's, kept while in the world
    Rigidbody2D* rigidbody = nullptr;  // body it is attached to (nullptr: own static body)
    b2Body* ownBody = nullptr;         // static body of its own when there is no rigidbody
    std::vector<b2Fixture*> fixtures;
    Affine2D builtMap;                 // collider-local -> body frame used for the fixtures
    unsigned long long syncedVersion = 0;
    int worldSlot = -1;
    // The rigidbody whose pass covers this collider's moves: set while it sits on that
    // body's own object and the body is in the world; the body's collidersVersion then
    // stands for syncedVersion. Every other collider in the world is "loose" and is
    // checked each step (looseSlot: its place in the world's list of them).
    Rigidbody2D* ridingOn = nullptr;
    int looseSlot = -1;
};

}  // namespace Engine

// Physics settings of the game (gravity, solver iterations, the layer collision matrix,
// what queries see) and the scene queries: ray casts and overlap tests in the world of
// the active scene. The settings are one set for the whole game, like the layer names.
#pragma once

#include <limits>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Ref<Collider2D> collider;  // empty: no hit
    Vector2 point;             // where the ray meets the collider (the origin when it starts inside)
    Vector2 normal;            // surface normal there (against the ray when it starts inside)
    float distance = 0;        // from the origin
    float fraction = 0;        // distance / the cast's length

    explicit operator bool() const { return static_cast<bool>(collider); }
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
};

class Physics2D {
public:
    static constexpr int AllLayers = ~0;
    // Everything except the layer "Ignore Raycast" (2).
    static constexpr int DefaultRaycastLayers = ~(1 << 2);

    static Vector2 Gravity();
    static void SetGravity(Vector2 value);
    static int VelocityIterations();
    static void SetVelocityIterations(int value);
    static int PositionIterations();
    static void SetPositionIterations(int value);
    // Queries report trigger colliders (default true).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    // A ray that starts inside a collider hits it at distance 0 (default true).
    static bool QueriesStartInColliders();
    static void SetQueriesStartInColliders(bool value);

    // Layer collision matrix; every pair collides unless told otherwise. Changes apply to
    // existing colliders at the next step.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static int GetLayerCollisionMask(int layer);
    static void SetLayerCollisionMask(int layer, int mask);

    // Every collider along the segment origin .. origin + direction * distance, nearest
    // first, one hit per collider (triggers included unless QueriesHitTriggers is off).
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                                float distance = std::numeric_limits<float>::infinity(),
                                                int layerMask = DefaultRaycastLayers);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> LinecastAll(Vector2 start, Vector2 end, int layerMask = DefaultRaycastLayers);

    // Colliders containing the point / overlapping the circle, in creation order.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = AllLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = AllLayers);
    static Collider2D* OverlapCircle(Vector2 center, float radius, int layerMask = AllLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, int layerMask = AllLayers);

    // Whether objects on these two layers collide (the matrix, read by the world).
    static bool LayersCollide(int layerA, int layerB);
};

}  // namespace Engine

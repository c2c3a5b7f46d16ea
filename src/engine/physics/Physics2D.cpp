/*
 * Holds the game-wide physics settings and forwards scene queries to the active scene's
 * PhysicsWorld. Settings live in one static object that worlds read while stepping, filtering and
 * querying. The layer matrix is stored as one bit mask per layer and kept symmetric by
 * IgnoreLayerCollision, which also has existing colliders refiltered. Queries return nothing when
 * the active scene has no physics world, and the single-result forms take the first entry of the
 * matching list.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <array>

#include "engine/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace Engine {
namespace {
struct Settings {
    Vector2 gravity{0, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    std::array<unsigned, 32> collisionMasks;
    // All bits set: each layer starts out colliding with all 32.
    Settings() { collisionMasks.fill(~0u); }
};
Settings& Current() {
    static Settings settings;
    return settings;
}
bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }
PhysicsWorld* ActiveWorld() { return PhysicsWorld::Find(Scene::Active()); }
}  // namespace

Rigidbody2D* RaycastHit2D::rigidbody() const { return collider ? collider->AttachedRigidbody() : nullptr; }
Transform* RaycastHit2D::transform() const { return collider ? collider->transform() : nullptr; }

Vector2 Physics2D::Gravity() { return Current().gravity; }
void Physics2D::SetGravity(Vector2 value) { Current().gravity = value; }
int Physics2D::VelocityIterations() { return Current().velocityIterations; }
// Values below 1 are raised to 1, so the solver runs at least one iteration.
void Physics2D::SetVelocityIterations(int value) { Current().velocityIterations = std::max(1, value); }
int Physics2D::PositionIterations() { return Current().positionIterations; }
void Physics2D::SetPositionIterations(int value) { Current().positionIterations = std::max(1, value); }
bool Physics2D::QueriesHitTriggers() { return Current().queriesHitTriggers; }
void Physics2D::SetQueriesHitTriggers(bool value) { Current().queriesHitTriggers = value; }
bool Physics2D::QueriesStartInColliders() { return Current().queriesStartInColliders; }
void Physics2D::SetQueriesStartInColliders(bool value) { Current().queriesStartInColliders = value; }

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    auto& masks = Current().collisionMasks;
    // True when the pair collided before the call. It equals ignore exactly when the state flips:
    // a colliding pair being ignored, or an ignored pair being allowed again.
    const bool before = !GetIgnoreLayerCollision(layerA, layerB);
    if (ignore) {
        // Both rows are written so that the answer does not depend on the order of the two layers.
        // For layers 3 and 8, row 3 loses bit 8 and row 8 loses bit 3.
        masks[static_cast<std::size_t>(layerA)] &= ~(1u << layerB);
        masks[static_cast<std::size_t>(layerB)] &= ~(1u << layerA);
    } else {
        masks[static_cast<std::size_t>(layerA)] |= 1u << layerB;
        masks[static_cast<std::size_t>(layerB)] |= 1u << layerA;
    }
    // Refiltering visits the colliders of these layers in the registered worlds, so a call that
    // changes nothing skips it.
    if (before == ignore) PhysicsWorld::RefilterLayers((1u << layerA) | (1u << layerB));
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    // An invalid layer counts as not ignored, which agrees with LayersCollide returning true for
    // it.
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return (Current().collisionMasks[static_cast<std::size_t>(layerA)] & (1u << layerB)) == 0;
}

int Physics2D::GetLayerCollisionMask(int layer) {
    return ValidLayer(layer) ? static_cast<int>(Current().collisionMasks[static_cast<std::size_t>(layer)]) : 0;
}

void Physics2D::SetLayerCollisionMask(int layer, int mask) {
    if (!ValidLayer(layer)) return;
    for (int other = 0; other < 32; ++other) {
        // Going through IgnoreLayerCollision updates the other layers' rows as well. A mask of 5
        // leaves this layer colliding with layers 0 and 2 and clears its bit in the remaining
        // rows.
        IgnoreLayerCollision(layer, other, (static_cast<unsigned>(mask) & (1u << other)) == 0);
    }
}

bool Physics2D::LayersCollide(int layerA, int layerB) {
    // The contact filter passes -1 for objects outside the matrix, and they collide with
    // everything.
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return true;
    return (Current().collisionMasks[static_cast<std::size_t>(layerA)] & (1u << layerB)) != 0;
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->RaycastAll(origin, direction, distance, layerMask) : std::vector<RaycastHit2D>{};
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto hits = RaycastAll(origin, direction, distance, layerMask);
    // The list is sorted by distance, so the front entry is the nearest hit.
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::LinecastAll(Vector2 start, Vector2 end, int layerMask) {
    // The world normalizes the direction, so the length has to be passed separately: from (0,0) to
    // (3,4) it is 5.
    return RaycastAll(start, end - start, Vector2::Distance(start, end), layerMask);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    // The list is sorted by instance ID, so with several matches the lowest ID is returned.
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapPointAll(point, layerMask) : std::vector<Collider2D*>{};
}

Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, int layerMask) {
    auto all = OverlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, int layerMask) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapCircleAll(center, radius, layerMask) : std::vector<Collider2D*>{};
}

}  // namespace Engine

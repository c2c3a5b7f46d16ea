// The physics of one scene: one b2World, stepped in the scene's fixed step.
//
// Each step: bodies whose transform game code moved are teleported; the world steps;
// moving bodies write their pose back to their transforms; then the contacts that began
// or ended are delivered as OnCollisionEnter2D/Exit2D or OnTriggerEnter2D/Exit2D (a
// trigger when either collider is one) to every component of the objects on both
// sides (the collider's object and, when different, its rigidbody's object).
//
// Box2D's callbacks are only recorded; no game code runs inside Box2D. Enter and exit
// are balanced per collider pair: a pair that stops touching because a shape was
// rebuilt, a body changed type or was switched off gets its exit after the next step
// unless it touches again by then (then nothing is reported). A collider switched off or
// destroyed (or its object deactivated) delivers the exits of its pairs at once, while
// both colliders can still be read. Hooks may destroy objects, deferred or immediately.
//
// The world is made on first use (PhysicsWorld::For), registers itself with its scene and
// is found again by the scene's id, never by its address.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Affine2D.h"
#include "engine/physics/Physics2D.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Contact;

namespace Engine {

class Collider2D;
class Rigidbody2D;
class GameObject;
struct Collision2D;

class PhysicsWorld final : public SceneSystem {
public:
    // The world of the scene, made (and added to the scene's systems) on first use.
    static PhysicsWorld& For(Scene& scene);
    // The world of the scene if there is one.
    static PhysicsWorld* Find(const Scene& scene);

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    // The Box2D world; nullptr while the scene has no physics objects.
    b2World* Native() const { return world.get(); }
    int BodyCount() const;
    // Collider pairs touching now.
    int TouchingPairCount() const;
    bool AreTouching(const Collider2D* a, const Collider2D* b) const;

    std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) const;
    std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask) const;
    std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, int layerMask) const;

    // Re-evaluates which pairs may collide for colliders on these layers (matrix change).
    static void RefilterLayers(unsigned layerBits);

    // ---- the states of a contact pair record (Pair, below) ----
    // What a record's flags say together. The kinds (`trigger`, `touchTrigger`) are free
    // in every state: a collider may become a trigger, or stop being one, while touching.
    struct PairFlag {
        static constexpr unsigned Touching = 1u << 0;       // touching > 0
        static constexpr unsigned Reported = 1u << 1;       // an enter was delivered without its exit yet
        static constexpr unsigned Queued = 1u << 2;         // waits in the delivery queue
        static constexpr unsigned Delivering = 1u << 3;     // its enter or exit hooks are running now
        static constexpr unsigned EndRequested = 1u << 4;   // a collider left while it was being delivered
        static constexpr unsigned EnterInFlight = 1u << 5;  // enter != nullptr
        static constexpr unsigned All = (1u << 6) - 1;
    };
    struct PairState {
        const char* name;
        unsigned set;    // flags that are on
        unsigned clear;  // flags that are off; the others may be either
    };
    // Every legal combination; a record in none of them is a bookkeeping fault (an enter
    // or exit that would never be delivered, a record nothing will erase). Checked after
    // every change to a record that settles it.
    static constexpr PairState PairStates[] = {
        // Between deliveries.
        {"began, enter due", PairFlag::Touching | PairFlag::Queued,
         PairFlag::Reported | PairFlag::Delivering | PairFlag::EndRequested | PairFlag::EnterInFlight},
        {"touching, enter delivered", PairFlag::Touching | PairFlag::Reported,
         PairFlag::Delivering | PairFlag::EndRequested | PairFlag::EnterInFlight},
        {"ended, exit due", PairFlag::Reported | PairFlag::Queued,
         PairFlag::Touching | PairFlag::Delivering | PairFlag::EndRequested | PairFlag::EnterInFlight},
        {"began and ended unreported, forgotten next", PairFlag::Queued,
         PairFlag::Touching | PairFlag::Reported | PairFlag::Delivering | PairFlag::EndRequested |
             PairFlag::EnterInFlight},
        // While its hooks run (the touch may change and a collider may leave meanwhile).
        {"enter being delivered", PairFlag::Delivering | PairFlag::Reported | PairFlag::EnterInFlight, 0},
        {"exit being delivered", PairFlag::Delivering, PairFlag::Reported | PairFlag::EnterInFlight},
    };
    // The name of the state these flags make; nullptr when they make none.
    static const char* PairStateName(unsigned flags);

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    class ContactListener;
    class ContactFilter;
    struct EnterInFlight;

    // A contact pair record: one per collider pair touching or with an exit still due.
    // Its legal states are PairStates, above.
    struct Pair {
        Ref<Collider2D> a;  // the lower instance id
        Ref<Collider2D> b;
        int touching = 0;   // Box2D contacts between their shapes touching now
        bool reported = false;  // an enter was delivered without its exit yet
        bool trigger = false;       // kind of the reported enter
        bool touchTrigger = false;  // kind of the contact now (a collider may have changed)
        bool queued = false;
        bool delivering = false;
        bool endRequested = false;  // a collider left while the pair was being delivered
        EnterInFlight* enter = nullptr;  // set while its enter is being delivered
        // From the contact's beginning, for Collision2D.
        std::array<Vector2, 2> points{};  // Box2D's manifolds hold at most two
        std::array<float, 2> separations{};
        int pointCount = 0;
        Vector2 normalAtoB;
        Vector2 velocityA, velocityB;
    };

    static void HandleLayerChanged(GameObject& object);
    void Refilter(Collider2D& c);

    b2World& EnsureWorld();
    void ReleaseWorldIfEmpty();

    // Rigidbodies.
    void AddRigidbody(Rigidbody2D& rb);
    void RemoveRigidbody(Rigidbody2D& rb);
    void RigidbodyDestroyed(Rigidbody2D& rb);
    void TeleportBody(b2Body* body, Vector2 position, float radians);

    // Colliders.
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c, bool deliverExits);
    void RebuildCollider(Collider2D& c);
    void AttachCollider(Collider2D& c, Rigidbody2D* rb, bool updateMass);
    void DetachCollider(Collider2D& c);
    // Files the collider as riding on its body or as loose, after anything that may
    // change which it is (attached, detached, its body made or removed, left the world).
    void UpdateRiding(Collider2D& c);
    void BuildFixtures(Collider2D& c, bool updateMass);
    void DestroyFixtures(Collider2D& c, bool updateMass);
    Affine2D ColliderToBody(const Collider2D& c) const;

    // Step phases.
    void SyncTransformsToBodies(float dt);
    void SyncBodiesToTransforms();
    void FinishMoves();

    // Contacts.
    static std::uint64_t PairKey(const Collider2D* x, const Collider2D* y);
    static unsigned FlagsOf(const Pair& pair);
    // Logs an error when the record (if it is still kept) is in no state of PairStates.
    void CheckPair(std::uint64_t key, const char* after) const;
    static void CheckPair(std::uint64_t key, const Pair& pair, const char* after);
    void ContactBegan(b2Contact* contact);
    void ContactEnded(b2Contact* contact);
    void Queue(std::uint64_t key, Pair& pair);
    void DeliverContacts();
    // Both take the pair's record; it may be gone when they return.
    void DeliverEnter(std::unordered_map<std::uint64_t, Pair>::iterator it);
    void DeliverExit(std::unordered_map<std::uint64_t, Pair>::iterator it, bool forget);
    void EndPairsOf(const Collider2D& c, bool deliverExits);
    void ExitThoseWhoHeard(EnterInFlight& enter);
    void WakeBodiesTouching(b2Body* body);

    Scene* scene;
    std::unique_ptr<ContactListener> listener;
    std::unique_ptr<ContactFilter> filter;
    std::unique_ptr<b2World> world;
    Vector2 appliedGravity;
    std::vector<Rigidbody2D*> rigidbodies;
    std::vector<Collider2D*> colliders;
    std::vector<Collider2D*> looseColliders;  // those checked every step (Collider2D::ridingOn)
    std::vector<Collider2D*> checked;         // scratch of the collider pass
    std::unordered_map<std::uint64_t, Pair> pairs;
    std::vector<std::uint64_t> queue;
    std::vector<Rigidbody2D*> written;  // scratch of the write-back pass
    std::vector<Rigidbody2D*> moved;    // bodies moved towards a target this step
    bool stepping = false;
    bool deliveringContacts = false;
};

}  // namespace Engine

/*
 * Runs Box2D for a scene and keeps bodies and transforms in agreement. FixedStep pushes moved
 * transforms into the bodies, steps Box2D, writes the poses back and then delivers contact hooks.
 * Box2D's callbacks only count touching fixtures and queue pair keys; hooks run later, from
 * DeliverContacts or when a collider is removed, so game code does not run inside b2World::Step.
 * Transform version numbers decide what has to be synced again. Bodies, colliders and loose
 * colliders remember their index in the world's lists, so removal moves the last entry into the
 * gap.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/Coordinates.h"
#include "engine/GameObject.h"
#include "engine/HookCall.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PolygonDecomposition.h"
#include "engine/physics/Rigidbody2D.h"

namespace Engine {
namespace {

// Worlds by scene id: one entry per scene slot, holding the world of the slot's current
// generation. A scene's address says nothing once it is gone (the next scene may be built
// in the same place), its id does: a world is only ever found by the scene it was made
// for, and the first scene of a later generation that asks for physics replaces it. The
// world of a destroyed scene holds no bodies by then, because every collider and
// rigidbody leaves it when its component is switched off or destroyed; the heavy
// b2World is freed as soon as the last body leaves.
struct WorldEntry {
    std::uint32_t generation = 0;
    std::unique_ptr<PhysicsWorld> world;
};
std::vector<WorldEntry>& Registry() {
    // The vector is not deleted, so it can still be used while other static objects are destroyed
    // at program exit.
    static auto* worlds = new std::vector<WorldEntry>();
    return *worlds;
}

// The entry of this scene's world, if the slot's world is this scene's.
WorldEntry* EntryOf(SceneId id) {
    auto& worlds = Registry();
    if (id.slot >= worlds.size()) return nullptr;
    WorldEntry& entry = worlds[id.slot];
    return entry.world && entry.generation == id.generation ? &entry : nullptr;
}

// Casts default to an infinite distance; the cap keeps the ray's end point finite.
constexpr float kMaxCastLength = 1.0e6f;

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

// BuildFixtures stores the collider's address in the fixture's user data, which is what makes this
// cast valid.
Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// The layer a fixture carries in its filter's group for ContactFilter; -1 for a layer
// outside the matrix (it collides with everything, as LayersCollide says).
int16 FilterGroupOf(const GameObject& object) {
    const int layer = object.Layer();
    return static_cast<int16>(layer >= 0 && layer < 32 ? layer : -1);
}

// Scale is left out because a Box2D body has only position and angle. It ends up in the shape
// points instead, through ColliderToBody.
Affine2D RigidFrame(const Transform& t) { return Affine2D::Rigid(t.Position(), t.Rotation2D() * Deg2Rad); }


// The list is gathered before any hook runs. Holding a Ref lets the delivery loops notice a
// component that an earlier hook destroyed.
struct Receiver {
    Ref<Component> component;
    bool sideA;
};

// Only the components that hear contacts: the rest would run an empty hook, so a drop
// landing on a plain obstacle costs no list, no Collision2D and no call.
void AddReceivers(Collider2D* own, bool sideA, std::vector<Receiver>& out) {
    auto add = [&](const GameObject& object) {
        for (const auto& c : object.Components()) {
            if (c->HandlesContacts()) out.push_back({Ref<Component>(c.get()), sideA});
        }
    };
    GameObject* object = own->gameObject();
    add(*object);
    // The rigidbody's object also hears contacts of colliders on objects below it. The comparison
    // keeps an object from being listed twice when collider and body sit on it together.
    Rigidbody2D* rb = own->AttachedRigidbody();
    if (rb && rb->gameObject() != object) add(*rb->gameObject());
}

// A collider without a rigidbody counts as standing still.
Vector2 VelocityOf(const Collider2D* c) {
    const Rigidbody2D* rb = c->AttachedRigidbody();
    return rb ? rb->Velocity() : Vector2{};
}

// Box2D asserts (ending the process) on a non-finite position, angle, velocity or
// damping, and a shape far beyond any level overflows its broad phase. Whatever a level
// file, a template or a script put there, such a body or fixture is refused: false.
// Coordinates must also lie within MaxCoordinate (twice that for shape points, which are
// relative to their body); values need only be finite, dampings also not negative.
bool PhysicsAccepts(std::initializer_list<b2Vec2> points, std::initializer_list<float> values,
                    std::initializer_list<float> dampings = {}, float pointLimit = MaxCoordinate) {
    for (const b2Vec2& p : points) {
        // The finite test is needed beside the range test, because a comparison with NaN is false
        // and would let it pass.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > pointLimit || std::fabs(p.y) > pointLimit) {
            return false;
        }
    }
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    for (float d : dampings) {
        if (!std::isfinite(d) || d < 0) return false;
    }
    return true;
}

}  // namespace

// ---- Box2D callbacks: bookkeeping only, never game code ----

class PhysicsWorld::ContactListener final : public b2ContactListener {
public:
    explicit ContactListener(PhysicsWorld& w) : owner(w) {}
    void BeginContact(b2Contact* contact) override { owner.ContactBegan(contact); }
    void EndContact(b2Contact* contact) override { owner.ContactEnded(contact); }

private:
    PhysicsWorld& owner;
};

// Replaces Box2D's default filter, so its category bits, mask bits and group rules have no effect
// here.
class PhysicsWorld::ContactFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
        // Each fixture carries its object's layer in its filter's group (kept up to date
        // when the layer changes), so Box2D's new pairs need no look into the objects.
        if (!ColliderOf(fixtureA) || !ColliderOf(fixtureB)) return true;
        // A group of -1 marks a layer outside the matrix, for which LayersCollide answers true.
        return Physics2D::LayersCollide(fixtureA->GetFilterData().groupIndex, fixtureB->GetFilterData().groupIndex);
    }
};

// ---- the world of a scene ----

PhysicsWorld& PhysicsWorld::For(Scene& scene) {
    const SceneId id = scene.Id();
    if (WorldEntry* entry = EntryOf(id)) return *entry->world;
    auto& worlds = Registry();
    // Growing the vector moves the entries but not the worlds, which sit behind unique_ptr, so
    // references returned earlier stay valid.
    if (id.slot >= worlds.size()) worlds.resize(id.slot + 1);
    WorldEntry& entry = worlds[id.slot];
    // Whatever the slot held belonged to a destroyed scene.
    entry.world = std::make_unique<PhysicsWorld>(scene);
    entry.generation = id.generation;
    // The scene receives a plain pointer; the registry entry keeps ownership.
    scene.AddSystem(entry.world.get());
    // The handler is static and finds the world through the object's scene, so setting it again
    // for another world changes nothing.
    GameObject::SetLayerChangedHook(&PhysicsWorld::HandleLayerChanged);
    return *entry.world;
}

// Does not create a world, unlike For: a scene without physics yields nullptr.
PhysicsWorld* PhysicsWorld::Find(const Scene& scene) {
    WorldEntry* entry = EntryOf(scene.Id());
    return entry ? entry->world.get() : nullptr;
}

PhysicsWorld::PhysicsWorld(Scene& s)
    : scene(&s), listener(std::make_unique<ContactListener>(*this)), filter(std::make_unique<ContactFilter>()) {}

// Defined here because the listener and filter classes are complete only in this file, and
// unique_ptr needs the complete type to delete them.
PhysicsWorld::~PhysicsWorld() = default;

// Creates the b2World on first need, and again after ReleaseWorldIfEmpty has freed it. The
// listener and filter belong to this object and are reused for each new b2World.
b2World& PhysicsWorld::EnsureWorld() {
    if (!world) {
        // Remembered so that FixedStep can notice a later change of gravity.
        appliedGravity = Physics2D::Gravity();
        world = std::make_unique<b2World>(ToB2(appliedGravity));
        world->SetContactListener(listener.get());
        world->SetContactFilter(filter.get());
        world->SetAllowSleeping(true);
        world->SetContinuousPhysics(true);
    }
    return *world;
}

void PhysicsWorld::ReleaseWorldIfEmpty() {
    // During a step the b2World has to stay, since FixedStep is still using it; FixedStep calls
    // this again at its end.
    if (world && !stepping && world->GetBodyCount() == 0) world.reset();
}

int PhysicsWorld::BodyCount() const { return world ? world->GetBodyCount() : 0; }

int PhysicsWorld::TouchingPairCount() const {
    // Counts pairs by their physical state, whether or not their enter has been delivered.
    return static_cast<int>(std::count_if(pairs.begin(), pairs.end(), [](const auto& kv) { return kv.second.touching > 0; }));
}

bool PhysicsWorld::AreTouching(const Collider2D* a, const Collider2D* b) const {
    if (!a || !b || a == b) return false;
    auto it = pairs.find(PairKey(a, b));
    return it != pairs.end() && it->second.touching > 0;
}

void PhysicsWorld::HandleLayerChanged(GameObject& object) {
    Scene* s = object.GetScene();
    PhysicsWorld* w = s ? Find(*s) : nullptr;
    // Without a b2World there are no fixtures to update; they read the layer when they are built.
    if (!w || !w->world) return;
    for (Collider2D* c : object.GetComponents<Collider2D>()) w->Refilter(*c);
}

// Copies the object's current layer into the fixtures and has Box2D check their contacts against
// the matrix again.
void PhysicsWorld::Refilter(Collider2D& c) {
    if (c.fixtures.empty()) return;
    for (b2Fixture* f : c.fixtures) {
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = FilterGroupOf(*c.gameObject());
        f->SetFilterData(filter);  // refilters its contacts
    }
    // Box2D re-examines the pair only for awake bodies: a body resting on what it may
    // no longer touch must notice.
    b2Body* body = c.fixtures.front()->GetBody();
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    WakeBodiesTouching(body);
}

void PhysicsWorld::RefilterLayers(unsigned layerBits) {
    auto& worlds = Registry();
    for (std::uint32_t slot = 0; slot < worlds.size(); ++slot) {
        PhysicsWorld* w = worlds[slot].world.get();
        // Slots whose scene no longer exists are passed over, even if their world object is still
        // there.
        if (!w || !w->world || !Scene::FromId({slot, worlds[slot].generation})) continue;
        // Refilter runs no game code, so the collider list does not change during this loop.
        for (Collider2D* c : w->colliders) {
            const int layer = c->gameObject()->Layer();
            if (layer < 0 || layer >= 32 || (layerBits & (1u << layer)) == 0) continue;
            w->Refilter(*c);
        }
    }
}

// ---- rigidbodies ----

void PhysicsWorld::AddRigidbody(Rigidbody2D& rb) {
    if (rb.body) return;
    b2World& w = EnsureWorld();
    Transform* t = rb.transform();
    b2BodyDef def;
    switch (rb.bodyType) {
        case RigidbodyType2D::Dynamic: def.type = b2_dynamicBody; break;
        case RigidbodyType2D::Kinematic: def.type = b2_kinematicBody; break;
        case RigidbodyType2D::Static: def.type = b2_staticBody; break;
    }
    // Bodies use world coordinates, so parents' transforms are already included.
    def.position = ToB2(t->Position());
    def.angle = t->Rotation2D() * Deg2Rad;
    def.linearVelocity = ToB2(rb.velocity);
    def.angularVelocity = rb.angularVelocity;
    def.linearDamping = rb.linearDrag;
    def.angularDamping = rb.angularDrag;
    def.gravityScale = rb.gravityScale;
    def.fixedRotation = rb.freezeRotation;
    def.bullet = rb.collisionDetection == CollisionDetectionMode2D::Continuous;
    def.allowSleep = rb.sleepingAllowed;
    // RemoveRigidbody saves the velocities and the awake state, so a body that is switched off and
    // on again resumes from them.
    def.awake = rb.awake;
    def.enabled = rb.simulated;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    // Checked before anything is registered: a refused rigidbody keeps a null body and stays out
    // of the list, so RemoveRigidbody returns at once for it.
    if (!PhysicsAccepts({def.position, def.linearVelocity}, {def.angle, def.angularVelocity, def.gravityScale},
                        {def.linearDamping, def.angularDamping})) {
        Log::Error("Rigidbody2D on '" + rb.Name() +
                   "': a position, angle, velocity or drag that is not finite or out of range; the body is not created");
        return;
    }
    rb.body = w.CreateBody(&def);
    rb.bodyTransform = t;
    // SyncBodiesToTransforms compares against this value to see whether the body has turned.
    rb.writtenAngle = def.angle;
    // The body was just placed from this transform; recording the version keeps the next sync from
    // treating the pose as a move.
    rb.syncedVersion = t->Version();
    rb.collidersVersion = rb.syncedVersion;
    rb.worldSlot = static_cast<int>(rigidbodies.size());
    rigidbodies.push_back(&rb);

    // Colliders below that belong to this body: waiting ones and those on static bodies.
    for (Collider2D* c : rb.gameObject()->GetComponentsInChildren<Collider2D>()) {
        // Skips colliders that are not registered and those with a nearer rigidbody between them
        // and this one.
        if (!c->inWorld || c->FindRigidbody(nullptr) != &rb) continue;
        if (c->rigidbody != &rb) {
            DetachCollider(*c);
            // Mass is not updated per collider here; one ApplyMass after the loop covers them all.
            AttachCollider(*c, &rb, false);
        } else {
            BuildFixtures(*c, false);
        }
    }
    // Colliders that were waiting for this body could not ride on it while rb.body was null, so
    // they are sorted in again now that it exists.
    for (Collider2D* c : rb.colliders) UpdateRiding(*c);
    rb.ApplyMass();
}

// Takes the body out of the world but keeps the rigidbody's list of colliders, so AddRigidbody can
// rebuild their fixtures later. Destroying the fixtures ends their contacts, which only queues the
// pairs; the exits go out with the next DeliverContacts.
void PhysicsWorld::RemoveRigidbody(Rigidbody2D& rb) {
    if (!rb.body) return;
    for (Collider2D* c : rb.colliders) DestroyFixtures(*c, false);  // they wait for the body
    // Read before DestroyBody, after which the b2Body pointer is invalid.
    rb.velocity = FromB2(rb.body->GetLinearVelocity());
    rb.angularVelocity = rb.body->GetAngularVelocity();
    rb.awake = rb.body->IsAwake();
    if (world) world->DestroyBody(rb.body);
    // Has to be null before UpdateRiding, which then moves the riding colliders to the loose list.
    rb.body = nullptr;
    for (Collider2D* c : rb.colliders) UpdateRiding(*c);
    if (rb.worldSlot >= 0) {
        // The last entry fills the gap: removing A from A, B, C leaves C, B, with C's slot now 0.
        // If rb is itself the last entry, its slot is rewritten and then set to -1 below.
        Rigidbody2D* last = rigidbodies.back();
        rigidbodies[static_cast<std::size_t>(rb.worldSlot)] = last;
        last->worldSlot = rb.worldSlot;
        rigidbodies.pop_back();
        rb.worldSlot = -1;
    }
    ReleaseWorldIfEmpty();
}

void PhysicsWorld::RigidbodyDestroyed(Rigidbody2D& rb) {
    RemoveRigidbody(rb);
    // Its colliders go to the next rigidbody up, or to static bodies of their own.
    auto orphans = std::move(rb.colliders);
    rb.colliders.clear();
    for (Collider2D* c : orphans) {
        c->rigidbody = nullptr;
        // The search skips rb because it may still be listed on its object while it is being
        // destroyed, and the collider would then attach to it again.
        if (c->inWorld) AttachCollider(*c, c->FindRigidbody(&rb), true);
    }
    ReleaseWorldIfEmpty();
}

// Wakes the bodies in contact with this one and the dynamic bodies whose broad-phase boxes meet
// its fixtures. The boxes are larger than the shapes, so bodies that are merely close may be woken
// too.
void PhysicsWorld::WakeBodiesTouching(b2Body* body) {
    if (!world) return;
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
    // Sleeping bodies do not look for new contacts: wake those under the new place.
    struct Waker final : b2QueryCallback {
        const b2Body* self = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            b2Body* other = f->GetBody();
            if (other != self && other->GetType() == b2_dynamicBody) other->SetAwake(true);
            // True asks Box2D to go on to the next fixture.
            return true;
        }
    } waker;
    waker.self = body;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) world->QueryAABB(&waker, f->GetAABB(i));
    }
}

// Moves a body without sweeping through the space between and without changing its velocity.
// Contacts from the old place are still listed afterwards, so whatever rested on the body there is
// woken as well as what lies at the new place.
void PhysicsWorld::TeleportBody(b2Body* body, Vector2 position, float radians) {
    body->SetTransform(ToB2(position), radians);
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    WakeBodiesTouching(body);
}

// ---- colliders ----

void PhysicsWorld::AddCollider(Collider2D& c) {
    if (c.inWorld) return;
    c.world = this;
    // Set before attaching, because UpdateRiding treats a collider that is not in the world as
    // neither riding nor loose.
    c.inWorld = true;
    c.shapeTransform = c.transform();
    c.worldSlot = static_cast<int>(colliders.size());
    colliders.push_back(&c);
    // If the rigidbody found has no body yet, the collider is linked to it but gets no fixtures
    // until AddRigidbody builds them.
    AttachCollider(c, c.FindRigidbody(nullptr), true);
    UpdateRiding(c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c, bool deliverExits) {
    if (!c.inWorld) return;
    // Ends the contacts in Box2D, which lowers the touching counts and queues the pairs.
    // EndPairsOf settles those pairs right below, and DeliverContacts later skips keys it no
    // longer finds.
    DestroyFixtures(c, true);
    // Cleared before any hook runs, so a hook that disables this collider again returns at the
    // top. From here on AttachedRigidbody searches the parents instead of returning the stored
    // link.
    c.inWorld = false;
    if (c.worldSlot >= 0) {
        Collider2D* last = colliders.back();
        colliders[static_cast<std::size_t>(c.worldSlot)] = last;
        last->worldSlot = c.worldSlot;
        colliders.pop_back();
        c.worldSlot = -1;
    }
    // Exits go out while the collider is still attached, so its rigidbody's object hears them.
    EndPairsOf(c, deliverExits);
    if (c.rigidbody) {
        std::erase(c.rigidbody->colliders, &c);
        c.rigidbody = nullptr;
    }
    // With inWorld false this takes the collider off its body's riding count or off the loose
    // list.
    UpdateRiding(c);
    ReleaseWorldIfEmpty();
}

void PhysicsWorld::RebuildCollider(Collider2D& c) {
    if (c.inWorld) BuildFixtures(c, true);
}

// Links the collider to rb, or to a static body of its own when rb is null, and builds its
// fixtures. Only the new link is written, so the caller must already have removed the collider
// from a previous rigidbody's list.
void PhysicsWorld::AttachCollider(Collider2D& c, Rigidbody2D* rb, bool updateMass) {
    c.rigidbody = rb;
    if (rb && std::find(rb->colliders.begin(), rb->colliders.end(), &c) == rb->colliders.end()) rb->colliders.push_back(&c);
    BuildFixtures(c, updateMass);
    UpdateRiding(c);
}

// Leaves the contact pairs in the map, unlike RemoveCollider. If the collider touches the same
// partner again in the next step, no exit and enter are sent.
void PhysicsWorld::DetachCollider(Collider2D& c) {
    DestroyFixtures(c, true);
    if (c.rigidbody) {
        std::erase(c.rigidbody->colliders, &c);
        c.rigidbody = nullptr;
    }
    UpdateRiding(c);
}

void PhysicsWorld::UpdateRiding(Collider2D& c) {
    Rigidbody2D* rb = c.rigidbody;
    // Riding needs a registered collider, a rigidbody with a live body, and both on the same
    // Transform. Then one version check on the body covers the collider as well.
    Rigidbody2D* riding = c.inWorld && rb && rb->body && c.shapeTransform == rb->bodyTransform ? rb : nullptr;
    if (riding != c.ridingOn) {
        if (c.ridingOn) {
            // What the body's pass had covered becomes the collider's own again.
            c.syncedVersion = std::max(c.syncedVersion, c.ridingOn->collidersVersion);
            // These counts tell the sync passes whether a body has riders to check, and whether
            // all of its colliders ride.
            --c.ridingOn->ridingColliders;
        }
        if (riding) ++riding->ridingColliders;
        c.ridingOn = riding;
    }
    const bool loose = c.inWorld && !riding;
    if (loose && c.looseSlot < 0) {
        c.looseSlot = static_cast<int>(looseColliders.size());
        looseColliders.push_back(&c);
    } else if (!loose && c.looseSlot >= 0) {
        // Filling the gap with the last entry can break the list's order by worldSlot;
        // SyncTransformsToBodies sorts again when needed.
        Collider2D* last = looseColliders.back();
        looseColliders[static_cast<std::size_t>(c.looseSlot)] = last;
        last->looseSlot = c.looseSlot;
        looseColliders.pop_back();
        c.looseSlot = -1;
    }
}

Affine2D PhysicsWorld::ColliderToBody(const Collider2D& c) const {
    const Transform* frame = c.rigidbody ? c.rigidbody->transform() : c.transform();
    // Maps collider-local points to world space and then into the body's unscaled frame. With a
    // body at (10,0) and the collider's object at (12,0) with scale 2, both unrotated, local (1,0)
    // becomes world (14,0) and body (4,0).
    return RigidFrame(*frame).Inverse() * Affine2D::FromMatrix(c.transform()->LocalToWorldMatrix());
}

void PhysicsWorld::DestroyFixtures(Collider2D& c, bool updateMass) {
    if (c.ownBody) {
        // Destroying the body frees its fixtures too, so the pointers only need to be cleared. A
        // static body has no mass to update.
        if (world) world->DestroyBody(c.ownBody);  // ends its contacts
        c.ownBody = nullptr;
        c.fixtures.clear();
        return;
    }
    if (c.fixtures.empty()) return;
    b2Body* body = c.fixtures.front()->GetBody();
    for (b2Fixture* f : c.fixtures) body->DestroyFixture(f);
    c.fixtures.clear();
    if (updateMass && c.rigidbody) c.rigidbody->ApplyMass();
}

// Replaces the collider's fixtures with new ones made from its current shape, transform and
// settings. Contacts of the old fixtures end here and queue their pairs. If the new shape touches
// the same partner in the following step, DeliverContacts finds the pair touching and already
// reported, so a rebuild alone sends no hooks.
void PhysicsWorld::BuildFixtures(Collider2D& c, bool updateMass) {
    DestroyFixtures(c, false);
    // Recorded even when the build stops early below, so the per-step check does not retry until
    // the transform changes again.
    c.syncedVersion = c.transform()->Version();
    b2Body* body = nullptr;
    if (c.rigidbody) {
        body = c.rigidbody->body;
        if (!body) return;  // waits for its rigidbody to be switched on
    } else {
        b2World& w = EnsureWorld();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(c.transform()->Position());
        def.angle = c.transform()->Rotation2D() * Deg2Rad;
        if (!PhysicsAccepts({def.position}, {def.angle})) {
            Log::Error(c.TypeName() + " on '" + c.Name() +
                       "': a position or angle that is not finite or out of range; the collider is not created");
            return;
        }
        c.ownBody = w.CreateBody(&def);
        body = c.ownBody;
    }
    const Affine2D map = ColliderToBody(c);
    // SyncTransformsToBodies compares later maps with this one to decide whether the fixtures
    // still fit.
    c.builtMap = map;
    std::vector<ShapePiece> pieces;
    c.BuildShapes(map, pieces);

    const PhysicsMaterial2D& material = c.EffectiveMaterial();
    b2FixtureDef fd;
    // Box2D does not accept a negative density, so it is raised to 0.
    fd.density = std::max(0.0f, c.density);
    fd.friction = material.friction;
    fd.restitution = material.bounciness;
    fd.isSensor = c.isTrigger;
    fd.filter.groupIndex = FilterGroupOf(*c.gameObject());  // read by ContactFilter
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    int skipped = 0;
    int refused = 0;
    for (const ShapePiece& piece : pieces) {
        // Shape points are relative to the body, so they may reach twice the coordinate range.
        bool accepted = PhysicsAccepts({ToB2(piece.center)}, {piece.radius}, {}, 2 * MaxCoordinate);
        // The count is clamped so that this check reads only inside the points array.
        const int corners = piece.kind == ShapePiece::Kind::Edge ? 2 : std::clamp(piece.count, 0, static_cast<int>(piece.points.size()));
        for (int i = 0; accepted && i < corners; ++i) {
            accepted = PhysicsAccepts({ToB2(piece.points[static_cast<std::size_t>(i)])}, {}, {}, 2 * MaxCoordinate);
        }
        // An oversized radius is refused along with bad points, while the other pieces of the
        // collider are still built.
        if (!accepted || piece.radius > MaxCoordinate) {
            ++refused;
            continue;
        }
        // Declared outside the switch because fd.shape points at one of them until CreateFixture,
        // which copies the shape.
        b2PolygonShape polygon;
        b2CircleShape circle;
        b2EdgeShape edge;
        switch (piece.kind) {
            case ShapePiece::Kind::Polygon: {
                std::vector<Vector2> corners(piece.points.begin(), piece.points.begin() + piece.count);
                // Box2D silently replaces a degenerate polygon by a 2x2 box: check first.
                const auto hull = PolygonDecomposition::ConvexHull(corners, b2_linearSlop);
                if (hull.size() < 3 || hull.size() > b2_maxPolygonVertices ||
                    PolygonDecomposition::SignedDoubleArea(hull) < 4.0f * b2_epsilon) {
                    ++skipped;
                    // Continues the loop over the pieces, not the switch, so no fixture is made
                    // for this piece.
                    continue;
                }
                b2Vec2 v[b2_maxPolygonVertices];
                for (std::size_t i = 0; i < hull.size(); ++i) v[i] = ToB2(hull[i]);
                polygon.Set(v, static_cast<int32>(hull.size()));
                fd.shape = &polygon;
                break;
            }
            case ShapePiece::Kind::Circle:
                circle.m_p = ToB2(piece.center);
                circle.m_radius = std::max(piece.radius, 0.0f);
                fd.shape = &circle;
                break;
            case ShapePiece::Kind::Edge:
                // An edge no longer than Box2D's slop has no usable direction and is counted as
                // too small.
                if (Vector2::Distance(piece.points[0], piece.points[1]) <= b2_linearSlop) {
                    ++skipped;
                    continue;
                }
                edge.SetTwoSided(ToB2(piece.points[0]), ToB2(piece.points[1]));
                // Added rather than assigned, so the small radius Box2D gives edges by default is
                // kept under the extra rounding.
                edge.m_radius += std::max(piece.radius, 0.0f);
                fd.shape = &edge;
                break;
        }
        c.fixtures.push_back(body->CreateFixture(&fd));
    }
    if (skipped > 0) {
        Log::Warning(c.TypeName() + " on '" + c.Name() + "': " + std::to_string(skipped) +
                     " piece(s) too small or flat for the physics were left out");
    }
    if (refused > 0) {
        Log::Error(c.TypeName() + " on '" + c.Name() + "': " + std::to_string(refused) +
                   " piece(s) with a point or size that is not finite or out of range were not created");
    }
    // AddRigidbody passes false and applies the mass once all of its colliders are built.
    if (updateMass && c.rigidbody) c.rigidbody->ApplyMass();
    // Sleeping bodies next to a new static or kinematic shape would not notice it, so they are
    // woken. Without new fixtures there is nothing to notice.
    if (!c.fixtures.empty() && body->GetType() != b2_dynamicBody) WakeBodiesTouching(body);
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
    // A zero dt skips the simulation, where the moves towards a target divide by dt.
    if (world && dt > 0) {
        // Keeps ReleaseWorldIfEmpty from freeing the b2World while it is in use below.
        stepping = true;
        const Vector2 g = Physics2D::Gravity();
        if (!(g == appliedGravity)) {
            world->SetGravity(ToB2(g));
            appliedGravity = g;
            // A sleeping body is not simulated and would stay where it is under the new gravity.
            for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
                if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
            }
        }
        // Transforms go in before the step, so positions set by game code win over the body's old
        // pose. Results are written back before FinishMoves restores the velocities of bodies that
        // were moved to a target.
        SyncTransformsToBodies(dt);
        world->Step(dt, Physics2D::VelocityIterations(), Physics2D::PositionIterations());
        SyncBodiesToTransforms();
        FinishMoves();
        stepping = false;
    }
    // Runs after the step is over, so hooks may add or remove bodies. It also runs without a
    // b2World, because removing the last body may have queued exits.
    DeliverContacts();
    ReleaseWorldIfEmpty();
}

// Carries changes made by game code into Box2D in two passes: first the rigidbodies, then the
// colliders whose transform may have changed. The first pass also starts pending moves and
// collects the riding colliders that the second pass has to look at.
void PhysicsWorld::SyncTransformsToBodies(float dt) {
    moved.clear();
    const std::size_t bodyCount = rigidbodies.size();
    for (std::size_t i = 0; i < bodyCount; ++i) {
        Rigidbody2D* rb = rigidbodies[i];
        b2Body* body = rb->body;
        Transform* t = rb->bodyTransform;
        const auto version = t->Version();
        if (version != rb->syncedVersion) {
            // Game code moved the object (or a parent): the body jumps there.
            const float angle = t->Rotation2D() * Deg2Rad;
            const Vector2 p = t->Position();
            // A version can change while the world pose stays the same. Comparing first avoids
            // waking the body and its neighbours for nothing.
            if (!(FromB2(body->GetPosition()) == p) || body->GetAngle() != angle) TeleportBody(body, p, angle);
            rb->writtenAngle = angle;
            rb->syncedVersion = version;
        }
        if (rb->hasMoveTarget || rb->hasMoveRotation) {
            // A static body cannot move by velocity, so its request is dropped when the flags are
            // cleared below.
            if (body->GetType() != b2_staticBody) {
                rb->velocityBeforeMove = FromB2(body->GetLinearVelocity());
                rb->angularVelocityBeforeMove = body->GetAngularVelocity();
                rb->restoreVelocity = true;
                moved.push_back(rb);
                // The velocity is chosen so that one step covers the gap: a target 0.5 away with
                // dt 0.02 gives a speed of 25.
                if (rb->hasMoveTarget) body->SetLinearVelocity(ToB2((rb->moveTarget - FromB2(body->GetPosition())) / dt));
                if (rb->hasMoveRotation) body->SetAngularVelocity((rb->moveRotation - body->GetAngle()) / dt);
                body->SetAwake(true);
            }
            rb->hasMoveTarget = rb->hasMoveRotation = false;
        }
        // A body can fall asleep during the step after moving a little; SyncBodiesToTransforms
        // uses this to write that last movement too.
        rb->awakeBeforeStep = body->IsAwake();
        if (version != rb->collidersVersion) {
            // The colliders riding on it moved with it: they are checked below.
            rb->collidersVersion = version;
            if (rb->ridingColliders > 0) {
                for (Collider2D* c : rb->colliders) {
                    if (c->ridingOn == rb) checked.push_back(c);
                }
            }
        }
    }

    // The loose colliders and those of bodies game code moved, in the world's order of
    // colliders (the order their shapes are remade in decides Box2D's order of contacts).
    const bool riders = !checked.empty();
    checked.insert(checked.end(), looseColliders.begin(), looseColliders.end());
    auto bySlot = [](const Collider2D* x, const Collider2D* y) { return x->worldSlot < y->worldSlot; };
    // Riders are collected body by body, so with them the list has to be sorted. Loose colliders
    // alone are often still in order.
    if (riders || !std::is_sorted(checked.begin(), checked.end(), bySlot)) {
        std::sort(checked.begin(), checked.end(), bySlot);
    }
    // Only without riders does the checked list hold exactly the loose colliders, so only then may
    // it replace their list.
    if (!riders && !std::is_sorted(looseColliders.begin(), looseColliders.end(), bySlot)) {
        // Kept in that order so the next steps need no sort.
        looseColliders = checked;
        // The stored indices have to match the new order, or UpdateRiding would remove the wrong
        // entry.
        for (std::size_t i = 0; i < looseColliders.size(); ++i) looseColliders[i]->looseSlot = static_cast<int>(i);
    }
    // Attaching and detaching below change the loose list and the bodies' lists but not this one,
    // so the walk stays valid.
    for (std::size_t i = 0; i < checked.size(); ++i) {
        Collider2D* c = checked[i];
        const auto version = c->shapeTransform->Version();
        if (version == c->syncedVersion) continue;
        c->syncedVersion = version;
        // Moved, re-parented, or its parents moved: find where it belongs and how it sits.
        Rigidbody2D* target = c->FindRigidbody(nullptr);
        if (target != c->rigidbody) {
            DetachCollider(*c);
            AttachCollider(*c, target, true);
            // AttachCollider has already built the fixtures for the new place.
            continue;
        }
        // The rigidbody is switched off; AddRigidbody builds the fixtures when it returns.
        if (c->rigidbody && !c->rigidbody->body) continue;
        const Affine2D map = ColliderToBody(*c);
        // An unchanged map means the shape still sits the same way in its body's frame. A static
        // box dragged from (0,0) to (5,0) keeps its map, so only its body is moved; a new scale
        // changes the map and forces a rebuild. Without fixtures the build is tried again.
        if (!map.NearlyEquals(c->builtMap) || c->fixtures.empty()) {
            BuildFixtures(*c, true);
        } else if (c->ownBody) {
            const Transform* t = c->transform();
            TeleportBody(c->ownBody, t->Position(), t->Rotation2D() * Deg2Rad);
        }
    }
    checked.clear();
}

// Writes the simulated poses into the transforms and records the resulting versions, so the next
// SyncTransformsToBodies can tell these writes from moves made by game code.
void PhysicsWorld::SyncBodiesToTransforms() {
    written.clear();
    // One change per body: position and (when it turned) rotation together, without
    // building the transform's matrix, which the next reader builds once.
    auto write = [](Rigidbody2D* rb, Transform* t) {
        const b2Vec2& p = rb->body->GetPosition();
        const float angle = rb->body->GetAngle();
        std::optional<float> degrees;
        // Without a turn the rotation stays untouched, which spares it a rounding trip through
        // radians and back to degrees.
        if (angle != rb->writtenAngle) {
            degrees = angle * Rad2Deg;
            rb->writtenAngle = angle;
        }
        t->SetPose2D({p.x, p.y}, degrees);
        // Read after the write, so it includes this change. An older version would look like a
        // game move in the next step.
        rb->syncedVersion = t->Version();
    };
    // Most shapes ride on the body's own object: its version covers them; the others
    // (on objects below it) are marked one by one.
    auto syncColliders = [](Rigidbody2D* rb) {
        rb->collidersVersion = rb->syncedVersion;
        // When the riding count equals the list's size, no collider sits on another object and the
        // loop is not needed.
        if (rb->colliders.size() == static_cast<std::size_t>(rb->ridingColliders)) return;
        for (Collider2D* c : rb->colliders) {
            if (c->ridingOn != rb) c->syncedVersion = c->shapeTransform->Version();
        }
    };
    bool nested = false;
    const std::size_t bodyCount = rigidbodies.size();
    for (std::size_t i = 0; i < bodyCount; ++i) {
        Rigidbody2D* rb = rigidbodies[i];
        b2Body* body = rb->body;
        // The step does not move static or disabled bodies, so their transforms are left alone.
        if (body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
        if (!body->IsAwake() && !rb->awakeBeforeStep) continue;  // slept through the step
        written.push_back(rb);
        Transform* t = rb->bodyTransform;
        // A body whose object has no parent cannot be carried along by another body's write.
        nested = nested || t->Parent() != nullptr;
        write(rb, t);
        syncColliders(rb);
    }
    if (!nested) return;
    // A body under another moving body was carried along when its parent was written
    // after it: write it again (a few rounds cover any nesting met in practice).
    for (int round = 0; round < 4; ++round) {
        bool again = false;
        for (Rigidbody2D* rb : written) {
            Transform* t = rb->bodyTransform;
            // The version moved on after this body's write, so a parent was written later and
            // shifted it. Writing the body's own world pose again cancels the shift, but may in
            // turn shift bodies below it, hence the rounds.
            if (t->Version() != rb->syncedVersion) {
                write(rb, t);
                again = true;
            }
        }
        if (!again) break;
    }
    // Rewriting poses changed versions again, so the colliders' records are brought up to date
    // once more.
    for (Rigidbody2D* rb : written) syncColliders(rb);
}

void PhysicsWorld::FinishMoves() {
    // Only the bodies moved towards a target this step; a body that left the world
    // meanwhile is no longer in it.
    for (Rigidbody2D* rb : moved) {
        if (!rb->restoreVelocity || !rb->body) continue;
        rb->restoreVelocity = false;
        // The velocity that carried the body to its target is meant for one step only; the one
        // from before the move replaces it.
        rb->body->SetLinearVelocity(ToB2(rb->velocityBeforeMove));
        rb->body->SetAngularVelocity(rb->angularVelocityBeforeMove);
    }
}

// ---- contacts ----

std::uint64_t PhysicsWorld::PairKey(const Collider2D* x, const Collider2D* y) {
    auto a = static_cast<std::uint32_t>(x->GetInstanceID());
    auto b = static_cast<std::uint32_t>(y->GetInstanceID());
    // The smaller ID goes into the upper half, so both orders give the same key: IDs 7 and 3
    // become (3 << 32) | 7 either way.
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

// Gives the name of the first state whose required flags are all set and whose forbidden flags are
// all clear. A null result means the combination is not a legal state.
const char* PhysicsWorld::PairStateName(unsigned flags) {
    for (const PairState& state : PairStates) {
        if ((flags & state.set) == state.set && (flags & state.clear) == 0) return state.name;
    }
    return nullptr;
}

// Packs the pair's fields into bits so that PairStateName can compare them with the state table.
// Only whether touching is above zero matters, not the count.
unsigned PhysicsWorld::FlagsOf(const Pair& p) {
    return (p.touching > 0 ? PairFlag::Touching : 0u) | (p.reported ? PairFlag::Reported : 0u) |
           (p.queued ? PairFlag::Queued : 0u) | (p.delivering ? PairFlag::Delivering : 0u) |
           (p.endRequested ? PairFlag::EndRequested : 0u) | (p.enter ? PairFlag::EnterInFlight : 0u);
}

void PhysicsWorld::CheckPair(std::uint64_t key, const char* after) const {
    auto it = pairs.find(key);
    if (it != pairs.end()) CheckPair(key, it->second, after);
}

// Diagnostic only: it logs a pair in an illegal state and changes nothing.
void PhysicsWorld::CheckPair(std::uint64_t key, const Pair& pair, const char* after) {
    const unsigned flags = FlagsOf(pair);
    if (PairStateName(flags)) return;
    // The order has to follow the bit order of PairFlag, because the position in this array is
    // used as the bit number.
    static constexpr const char* names[] = {"touching", "reported", "queued", "delivering", "endRequested", "enter"};
    std::string on;
    for (unsigned bit = 0; bit < std::size(names); ++bit) {
        if (flags & (1u << bit)) on += on.empty() ? names[bit] : std::string(", ") + names[bit];
    }
    Log::Error("PhysicsWorld: the contact pair of colliders " + std::to_string(key >> 32) + " and " +
               std::to_string(key & 0xffffffffu) + " is in no legal state after " + after + " (flags: " +
               (on.empty() ? "none" : on) + ")");
}

// Queues a pair for the next DeliverContacts, at most once however often it changes until then.
// The key is stored rather than a pointer, since the pair may be erased before its turn.
void PhysicsWorld::Queue(std::uint64_t key, Pair& pair) {
    if (pair.queued) return;
    pair.queued = true;
    queue.push_back(key);
}

void PhysicsWorld::ContactBegan(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb || ca == cb) return;
    const std::uint64_t key = PairKey(ca, cb);
    auto [it, inserted] = pairs.try_emplace(key);
    Pair& p = it->second;
    // Side a is the collider with the smaller instance ID, whichever order Box2D reports the
    // fixtures in. Data taken from fixtures A and B is swapped to match below.
    const bool aFirst = ca->GetInstanceID() < cb->GetInstanceID();
    if (inserted) {
        p.a = aFirst ? ca : cb;
        p.b = aFirst ? cb : ca;
    }
    // Counts touching fixture pairs, since a collider can have several fixtures. If two pieces of
    // a concave shape touch the same floor, the count goes 1, 2 and only the first one records the
    // contact.
    if (++p.touching == 1) {
        // This is the kind of the present contact. Pair::trigger holds the kind last reported, and
        // DeliverContacts compares the two.
        p.touchTrigger = fa->IsSensor() || fb->IsSensor();
        if (!p.reported) {
            b2WorldManifold wm;
            // Box2D leaves the world manifold untouched when there are no contact points, as with
            // sensors, so the normal needs a value beforehand.
            wm.normal.SetZero();
            contact->GetWorldManifold(&wm);
            p.pointCount = std::min(contact->GetManifold()->pointCount, static_cast<int>(p.points.size()));
            for (int i = 0; i < p.pointCount; ++i) {
                p.points[static_cast<std::size_t>(i)] = FromB2(wm.points[i]);
                p.separations[static_cast<std::size_t>(i)] = wm.separations[i];
            }
            // Box2D's normal points from fixture A to fixture B.
            p.normalAtoB = aFirst ? FromB2(wm.normal) : -FromB2(wm.normal);
            // Taken now because the solver changes the velocities after this callback, while the
            // enter hook runs only after the step.
            const Vector2 va = FromB2(fa->GetBody()->GetLinearVelocity());
            const Vector2 vb = FromB2(fb->GetBody()->GetLinearVelocity());
            p.velocityA = aFirst ? va : vb;
            p.velocityB = aFirst ? vb : va;
        }
    }
    Queue(key, p);
    CheckPair(key, p, "a contact began");
}

void PhysicsWorld::ContactEnded(b2Contact* contact) {
    Collider2D* ca = ColliderOf(contact->GetFixtureA());
    Collider2D* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb || ca == cb) return;
    const std::uint64_t key = PairKey(ca, cb);
    auto it = pairs.find(key);
    if (it == pairs.end()) return;
    // The pair stays in the map at zero. Delivery decides whether it needs an exit, was never
    // heard of, or is touching again by then.
    if (it->second.touching > 0) --it->second.touching;
    Queue(key, it->second);
    CheckPair(key, it->second, "a contact ended");
}

namespace {
// Builds the contact as seen from own's side, so each pair needs two of these with points shared,
// normal reversed and velocities swapped. Exits leave the contact list empty.
Collision2D MakeCollision(Collider2D* own, Collider2D* other, bool enter, std::span<const Vector2> points,
                          std::span<const float> separations, Vector2 normalTowardsOwn, Vector2 ownVelocity,
                          Vector2 otherVelocity) {
    Collision2D c;
    c.collider = other;
    c.otherCollider = own;
    c.rigidbody = other->AttachedRigidbody();
    c.otherRigidbody = own->AttachedRigidbody();
    if (enter) {
        c.contacts.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) c.contacts.push_back({points[i], normalTowardsOwn, separations[i]});
    }
    // With own moving at (1,0) and other at (-2,0) this is (-3,0).
    c.relativeVelocity = otherVelocity - ownVelocity;
    return c;
}

// Selects one of the four contact hooks and runs it through CallHook. Trigger hooks receive only
// the other collider, so callers leave the collision empty for them.
void Invoke(Component* comp, bool enter, bool trigger, Collider2D* other, const Collision2D& collision) {
    if (trigger) {
        if (enter) {
            CallHook(comp, "OnTriggerEnter2D", [&] { comp->OnTriggerEnter2D(other); });
        } else {
            CallHook(comp, "OnTriggerExit2D", [&] { comp->OnTriggerExit2D(other); });
        }
    } else if (enter) {
        CallHook(comp, "OnCollisionEnter2D", [&] { comp->OnCollisionEnter2D(collision); });
    } else {
        CallHook(comp, "OnCollisionExit2D", [&] { comp->OnCollisionExit2D(collision); });
    }
}
}  // namespace

// What is known about an enter while it is being delivered, so that a collider leaving
// from inside one of its hooks can send the exit to exactly those who heard the enter.
struct PhysicsWorld::EnterInFlight {
    std::vector<Receiver> receivers;
    std::size_t heard = 0;  // receivers[0 .. heard) got the enter (or are in its hook now)
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    bool trigger = false;
};

// Sends exits to the receivers that already got the enter still in progress. Called when one of
// the two colliders leaves the world from inside an enter hook.
void PhysicsWorld::ExitThoseWhoHeard(EnterInFlight& enter) {
    Collision2D exitA, exitB;
    if (!enter.trigger && enter.heard > 0) {
        exitA = MakeCollision(enter.a, enter.b, false, {}, {}, {}, VelocityOf(enter.a), VelocityOf(enter.b));
        exitB = MakeCollision(enter.b, enter.a, false, {}, {}, {}, VelocityOf(enter.b), VelocityOf(enter.a));
    }
    const std::size_t heard = enter.heard;
    // Reset before the hooks run: if one of them removes the other collider too, the nested call
    // finds nobody left to notify.
    enter.heard = 0;
    for (std::size_t i = 0; i < heard; ++i) {
        const Receiver& r = enter.receivers[i];
        if (Component* comp = r.component.Get()) {
            Invoke(comp, false, enter.trigger, r.sideA ? enter.b : enter.a, r.sideA ? exitA : exitB);
        }
    }
}

// Marks the pair as reported and runs the enter hooks on both sides, stopping early if one of the
// colliders leaves meanwhile.
void PhysicsWorld::DeliverEnter(std::unordered_map<std::uint64_t, Pair>::iterator it) {
    const std::uint64_t key = it->first;
    Pair& p = it->second;  // stays valid: nothing erases a pair while it is being delivered
    Collider2D* a = p.a.Get();
    Collider2D* b = p.b.Get();
    // A collider is already destroyed, so there is nobody to name in a hook and the pair is
    // dropped.
    if (!a || !b) {
        pairs.erase(it);
        return;
    }
    p.reported = true;
    // Fixed here so that the later exit is of the same kind as this enter, even if the collider
    // changes its trigger flag in between.
    p.trigger = p.touchTrigger;
    // While this is set, EndPairsOf only marks the pair instead of erasing it, which keeps p valid
    // across the hooks.
    p.delivering = true;
    EnterInFlight enter;
    enter.a = a;
    enter.b = b;
    enter.trigger = p.trigger;
    AddReceivers(a, true, enter.receivers);
    AddReceivers(b, false, enter.receivers);
    // Points at a local object, so it has to be cleared before this function returns.
    p.enter = &enter;
    Collision2D forA, forB;
    if (!p.trigger && !enter.receivers.empty()) {
        const auto count = static_cast<std::size_t>(p.pointCount);
        const std::span<const Vector2> points(p.points.data(), count);
        const std::span<const float> separations(p.separations.data(), count);
        // Normals point towards the receiving side, so a's view needs the A-to-B normal reversed.
        forA = MakeCollision(a, b, true, points, separations, -p.normalAtoB, p.velocityA, p.velocityB);
        forB = MakeCollision(b, a, true, points, separations, p.normalAtoB, p.velocityB, p.velocityA);
    }
    for (std::size_t i = 0; i < enter.receivers.size() && !p.endRequested; ++i) {
        const Receiver& r = enter.receivers[i];
        Component* comp = r.component.Get();
        if (!comp) continue;
        // Set before the call, so a component whose own hook removes the collider also gets the
        // exit. With three receivers, if the second one does this, heard is 2: two exits go out
        // and the third hears neither enter nor exit.
        enter.heard = i + 1;
        Invoke(comp, true, p.trigger, r.sideA ? b : a, r.sideA ? forA : forB);
    }
    p.enter = nullptr;
    p.delivering = false;
    // A collider that left during the enter has had its exits sent already.
    if (p.endRequested) pairs.erase(key);
}

// Runs the exit hooks on both sides. With forget the pair is erased afterwards; without it the
// pair survives if the colliders still touch, so that DeliverEnter can follow with the new kind.
void PhysicsWorld::DeliverExit(std::unordered_map<std::uint64_t, Pair>::iterator it, bool forget) {
    const std::uint64_t key = it->first;
    Pair& p = it->second;
    Collider2D* a = p.a.Get();
    Collider2D* b = p.b.Get();
    if (!a || !b) {
        pairs.erase(it);
        return;
    }
    p.reported = false;
    p.delivering = true;
    // Uses the kind that was reported at the enter, not the present touchTrigger.
    const bool trigger = p.trigger;
    std::vector<Receiver> receivers;
    // Receivers are gathered afresh, so a component added since the enter hears the exit as well.
    AddReceivers(a, true, receivers);
    AddReceivers(b, false, receivers);
    Collision2D forA, forB;
    if (!trigger && !receivers.empty()) {
        forA = MakeCollision(a, b, false, {}, {}, {}, VelocityOf(a), VelocityOf(b));
        forB = MakeCollision(b, a, false, {}, {}, {}, VelocityOf(b), VelocityOf(a));
    }
    for (const Receiver& r : receivers) {
        if (Component* comp = r.component.Get()) Invoke(comp, false, trigger, r.sideA ? b : a, r.sideA ? forA : forB);
    }
    p.delivering = false;
    if (forget || p.endRequested || p.touching == 0) pairs.erase(key);
}

void PhysicsWorld::DeliverContacts() {
    // A hook that leads back here returns at once; the outer loop is still working through its
    // batch.
    if (deliveringContacts) return;
    deliveringContacts = true;
    // Only what was recorded up to now: changes made by the hooks below (a shape rebuilt,
    // a body switched off) wait for the next step, which may restore the contact.
    auto batch = std::move(queue);
    queue.clear();
    {
        for (std::uint64_t key : batch) {
            auto it = pairs.find(key);
            // The pair was erased after it was queued, for example because one of its colliders
            // left the world.
            if (it == pairs.end()) continue;
            Pair& p = it->second;
            // Cleared before the hooks, so a change made by them can queue the pair again for the
            // next delivery.
            p.queued = false;
            if (p.delivering) continue;
            // Compares the state now with what was last reported, so several begins and ends in
            // between collapse into one result. Touching but unreported gives an enter, reported
            // but apart an exit, and touching and reported with the same kind nothing.
            if (p.touching > 0) {
                if (!p.reported) {
                    DeliverEnter(it);
                } else if (p.touchTrigger != p.trigger) {
                    // Became a trigger (or stopped being one) while touching: end the old kind.
                    DeliverExit(it, false);
                    auto again = pairs.find(key);
                    // Looked up again because an exit hook may have removed a collider and with it
                    // the pair, and insertions can invalidate iterators of the map.
                    if (again != pairs.end() && again->second.touching > 0 && !again->second.reported) DeliverEnter(again);
                }
            } else if (p.reported) {
                DeliverExit(it, true);
            } else {
                pairs.erase(it);  // began and ended unheard within the step
                continue;
            }
            CheckPair(key, "its delivery");
        }
    }
    deliveringContacts = false;
}

// Settles all pairs of a collider that is leaving the world, sending exits right away if asked.
void PhysicsWorld::EndPairsOf(const Collider2D& c, bool deliverExits) {
    const auto id = static_cast<std::uint32_t>(c.GetInstanceID());
    std::vector<std::uint64_t> keys;
    for (const auto& [key, pair] : pairs) {
        // The collider's ID may be in either half of the key, depending on which ID of the pair is
        // smaller.
        if ((key >> 32) == id || (key & 0xffffffffu) == id) keys.push_back(key);
    }
    // Keys are collected first because hooks change the map, and sorted so the order of exits does
    // not depend on hashing.
    std::sort(keys.begin(), keys.end());
    for (std::uint64_t key : keys) {
        auto it = pairs.find(key);
        // An exit hook of an earlier pair may have erased this one.
        if (it == pairs.end()) continue;
        Pair& p = it->second;
        if (p.delivering) {
            // A delivery further up the call stack still uses the pair; it erases the pair itself
            // once it sees this mark.
            p.endRequested = true;
            // enter is null while an exit is being delivered. That delivery reaches the receivers
            // itself, so nothing more is sent here.
            if (p.enter && deliverExits) ExitThoseWhoHeard(*p.enter);
        } else if (p.reported && deliverExits) {
            DeliverExit(it, true);
        } else {
            // Either no enter was heard, so no exit is due, or the caller wants no hooks.
            pairs.erase(it);
        }
        CheckPair(key, "a collider left");
    }
}

// ---- queries ----

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) const {
    std::vector<RaycastHit2D> result;
    // Written as a negation so that a NaN distance is rejected too; distance < 0 would let it
    // through.
    if (!world || !(distance >= 0)) return result;
    const Vector2 dir = direction.Normalized();
    const float length = std::min(distance, kMaxCastLength);
    const bool hitTriggers = Physics2D::QueriesHitTriggers();
    const auto mask = static_cast<unsigned>(layerMask);

    struct Hit {
        Collider2D* collider;
        Vector2 point, normal;
        float fraction;
    };
    std::vector<Hit> hits;
    // Gives the fixture's collider if the query may report it, else nullptr. Layers outside 0 to
    // 31 have no bit in the mask, so they are not hit even with all bits set.
    auto accepts = [&](const b2Fixture* f) -> Collider2D* {
        Collider2D* c = ColliderOf(f);
        if (!c || !c->IsAlive()) return nullptr;
        if (f->IsSensor() && !hitTriggers) return nullptr;
        const int layer = c->gameObject()->Layer();
        if (layer < 0 || layer >= 32 || (mask & (1u << layer)) == 0) return nullptr;
        return c;
    };
    // Keeps one hit per collider, the nearest: if two pieces of a shape are met at fractions 0.6
    // and 0.4, the hit at 0.4 remains.
    auto keep = [&](Collider2D* c, Vector2 point, Vector2 normal, float fraction) {
        for (Hit& h : hits) {
            if (h.collider != c) continue;
            if (fraction < h.fraction) h = {c, point, normal, fraction};
            return;
        }
        hits.push_back({c, point, normal, fraction});
    };

    // Box2D does not accept a ray of zero length. Such a query still gets the start-inside check
    // below.
    if (length > 0 && dir.SqrMagnitude() > 0) {
        struct RayCallback final : b2RayCastCallback {
            std::function<float(b2Fixture*, const b2Vec2&, const b2Vec2&, float)> report;
            float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
                return report(f, point, normal, fraction);
            }
        } callback;
        callback.report = [&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) -> float {
            Collider2D* c = accepts(f);
            if (!c) return -1.0f;  // ignore this shape, go on
            keep(c, FromB2(point), FromB2(normal), fraction);
            return 1.0f;  // go on without shortening the ray: we want every hit
        };
        world->RayCast(&callback, ToB2(origin), ToB2(origin + dir * length));
    }
    // Box2D's ray cast does not report a shape that contains the start point, so those are added
    // here. Fraction 0 replaces a later hit on the same collider, for example on another of its
    // pieces.
    if (Physics2D::QueriesStartInColliders()) {
        for (Collider2D* c : OverlapPointAll(origin, layerMask)) keep(c, origin, -dir, 0.0f);
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
        // Equal fractions are ordered by instance ID, which makes the result independent of
        // Box2D's tree order.
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return x.collider->GetInstanceID() < y.collider->GetInstanceID();
    });
    result.reserve(hits.size());
    for (const Hit& h : hits) {
        RaycastHit2D r;
        r.collider = h.collider;
        r.point = h.point;
        r.normal = h.normal;
        r.fraction = h.fraction;
        // Fractions refer to the capped length: 0.25 of a 20 unit cast is 5, and an infinite cast
        // measures against kMaxCastLength.
        r.distance = h.fraction * length;
        result.push_back(std::move(r));
    }
    return result;
}

namespace {
// Passes on the fixtures whose broad-phase box meets the query box. These are candidates only, and
// the visitors below test the real shape.
struct CollectingQuery final : b2QueryCallback {
    std::function<void(b2Fixture*)> visit;
    bool ReportFixture(b2Fixture* f) override {
        visit(f);
        return true;
    }
};

// A collider with several matching fixtures is found several times. Sorting by instance ID puts
// the repeats side by side, which std::unique needs, and gives a stable order.
void SortUnique(std::vector<Collider2D*>& found) {
    std::sort(found.begin(), found.end(), [](const Collider2D* x, const Collider2D* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
}
}  // namespace

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, int layerMask) const {
    std::vector<Collider2D*> found;
    if (!world) return found;
    const bool hitTriggers = Physics2D::QueriesHitTriggers();
    const auto mask = static_cast<unsigned>(layerMask);
    CollectingQuery query;
    const b2Vec2 p = ToB2(point);
    query.visit = [&](b2Fixture* f) {
        Collider2D* c = ColliderOf(f);
        // Same conditions as in RaycastAll: a live collider, triggers only if queries see them,
        // and a layer in the mask.
        if (!c || !c->IsAlive() || (f->IsSensor() && !hitTriggers)) return;
        const int layer = c->gameObject()->Layer();
        if (layer < 0 || layer >= 32 || (mask & (1u << layer)) == 0) return;
        // TestPoint is false for edge shapes, so edge colliders are not found by a point.
        if (f->TestPoint(p)) found.push_back(c);
    };
    b2AABB box;
    // A tiny box around the point is enough to find candidates; TestPoint then uses the exact
    // point.
    box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
    world->QueryAABB(&query, box);
    SortUnique(found);
    return found;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vector2 center, float radius, int layerMask) const {
    std::vector<Collider2D*> found;
    // Rejects a negative or NaN radius; zero is allowed.
    if (!world || !(radius >= 0)) return found;
    const bool hitTriggers = Physics2D::QueriesHitTriggers();
    const auto mask = static_cast<unsigned>(layerMask);
    b2CircleShape circle;
    // The circle sits at its own origin, and the transform below places it at the query's center.
    circle.m_p.SetZero();
    circle.m_radius = radius;
    b2Transform at;
    at.Set(ToB2(center), 0.0f);
    CollectingQuery query;
    query.visit = [&](b2Fixture* f) {
        Collider2D* c = ColliderOf(f);
        if (!c || !c->IsAlive() || (f->IsSensor() && !hitTriggers)) return;
        const int layer = c->gameObject()->Layer();
        if (layer < 0 || layer >= 32 || (mask & (1u << layer)) == 0) return;
        // Tests the fixture's child shapes one by one; the first overlap settles it, so the
        // collider is added once per fixture.
        for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            if (b2TestOverlap(&circle, 0, f->GetShape(), child, at, f->GetBody()->GetTransform())) {
                found.push_back(c);
                return;
            }
        }
    };
    b2AABB box;
    // The box encloses the circle. A fixture near its corners can be a candidate without
    // overlapping, which b2TestOverlap sorts out.
    box.lowerBound = ToB2(center) - b2Vec2(radius, radius);
    box.upperBound = ToB2(center) + b2Vec2(radius, radius);
    world->QueryAABB(&query, box);
    SortUnique(found);
    return found;
}

}  // namespace Engine

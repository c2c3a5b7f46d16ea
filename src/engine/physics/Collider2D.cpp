/*
 * Keeps a collider's settings and passes changes on to the scene's PhysicsWorld, which creates and
 * destroys the Box2D fixtures. Enabling registers the collider there and disabling takes it out
 * again. Setters for the trigger flag, offset and density end in ShapeChanged, which rebuilds the
 * fixtures while the collider is registered. A material change needs no rebuild: ApplyMaterial
 * writes it into the existing fixtures and their contacts.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace Engine {

void PhysicsFields::ReadColliderFields(Collider2D& c, FieldReader& f) {
    c.SetIsTrigger(f.Bool("isTrigger", c.IsTrigger()));
    c.SetOffset(f.Vector2Value("offset", c.Offset()));
    c.SetDensity(f.Float("density", c.Density()));
    // An absent field gives nullptr, and the collider then keeps the material it has.
    if (auto material = ReadMaterial(f, "sharedMaterial")) c.SetSharedMaterial(std::move(material));
}

GameObject* Collision2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision2D::transform() const { return collider ? collider->transform() : nullptr; }

Collider2D::~Collider2D() {
    // The hooks have taken the shapes out already; this only guards against a component
    // freed without them (no game code runs from a destructor).
    if (inWorld && world) world->RemoveCollider(*this, false);
}

void Collider2D::OnEnable() {
    world = &PhysicsWorld::For(*gameObject()->GetScene());
    world->AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (world) world->RemoveCollider(*this, true);
}

void Collider2D::ShapeChanged() {
    // The world pointer stays set after OnDisable, so inWorld is what tells whether the collider
    // is registered.
    if (inWorld && world) world->RebuildCollider(*this);
}

void Collider2D::SetIsTrigger(bool value) {
    if (isTrigger == value) return;
    isTrigger = value;
    ShapeChanged();
}

void Collider2D::SetOffset(Vector2 value) {
    if (offset == value) return;
    offset = value;
    ShapeChanged();
}

void Collider2D::SetDensity(float value) {
    if (density == value) return;
    density = value;
    ShapeChanged();
}

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    // There is no early return for an equal pointer: assigning the same material again is how
    // edited values reach the fixtures.
    sharedMaterial = std::move(material);
    ApplyMaterial();
}

const PhysicsMaterial2D& Collider2D::EffectiveMaterial() const {
    static const PhysicsMaterial2D fallback;
    if (sharedMaterial) return *sharedMaterial;
    if (rigidbody && rigidbody->SharedMaterial()) return *rigidbody->SharedMaterial();
    return fallback;
}

void Collider2D::ApplyMaterial() {
    // Without fixtures nothing is lost, because BuildFixtures reads EffectiveMaterial when it
    // creates them.
    if (fixtures.empty()) return;
    const PhysicsMaterial2D& m = EffectiveMaterial();
    for (b2Fixture* f : fixtures) {
        f->SetFriction(m.friction);
        f->SetRestitution(m.bounciness);
    }
    // Contacts mix the two materials when they begin: mix again.
    b2Body* body = fixtures.front()->GetBody();
    // The list belongs to the whole body, so it also holds contacts of sibling colliders; these
    // are left alone.
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        const Collider2D* a = reinterpret_cast<const Collider2D*>(ce->contact->GetFixtureA()->GetUserData().pointer);
        const Collider2D* b = reinterpret_cast<const Collider2D*>(ce->contact->GetFixtureB()->GetUserData().pointer);
        if (a == this || b == this) {
            ce->contact->ResetFriction();
            ce->contact->ResetRestitution();
        }
    }
}

Rigidbody2D* Collider2D::FindRigidbody(const Rigidbody2D* exclude) const {
    for (const Transform* t = transform(); t; t = t->Parent()) {
        for (const auto& c : t->gameObject()->Components()) {
            auto* rb = dynamic_cast<Rigidbody2D*>(c.get());
            if (rb && rb != exclude && rb->IsAlive()) return rb;
        }
    }
    return nullptr;
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    // While registered, the stored link is returned; after a re-parenting it changes at the next
    // step's sync.
    if (inWorld) return rigidbody;
    return FindRigidbody(nullptr);
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    for (const b2Fixture* f : fixtures) {
        // Box2D edge shapes contain no point, so colliders made of edges give false here.
        if (f->TestPoint({worldPoint.x, worldPoint.y})) return true;
    }
    return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const { return world && world->AreTouching(this, other); }

}  // namespace Engine

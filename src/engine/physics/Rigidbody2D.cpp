/*
 * Keeps a rigidbody's settings and passes them to its Box2D body while it has one. Enabling adds
 * it to its scene's PhysicsWorld and disabling removes it. Without a body the setters change only
 * the fields; with one, velocity and pose are read from the body. Angles are degrees at the
 * interface but radians in the fields and in Box2D. Box2D recomputes mass when the type or fixed
 * rotation changes, so those setters finish with ApplyMass.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {
namespace {
// Dynamic falls out to the last return, which also catches a value outside the enum.
b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        case RigidbodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}
// Box2D turns a dynamic body's mass of zero or less into 1, so masses are held just above zero.
constexpr float kMinimumMass = 1.0e-4f;
}  // namespace

INKBLOOM_REGISTER_COMPONENT(Rigidbody2D, [](Rigidbody2D& rb, FieldReader& f) {
    // A missing bodyType sets Dynamic rather than keeping the current type.
    const std::string type = f.String("bodyType", "Dynamic");
    if (type == "Dynamic") {
        rb.SetBodyType(RigidbodyType2D::Dynamic);
    } else if (type == "Kinematic") {
        rb.SetBodyType(RigidbodyType2D::Kinematic);
    } else if (type == "Static") {
        rb.SetBodyType(RigidbodyType2D::Static);
    } else {
        f.Fail("bodyType", "expected \"Dynamic\", \"Kinematic\" or \"Static\"");
    }
    rb.SetSimulated(f.Bool("simulated", rb.Simulated()));
    rb.SetMass(f.Float("mass", rb.Mass()));
    rb.SetUseAutoMass(f.Bool("useAutoMass", rb.UseAutoMass()));
    rb.SetLinearDrag(f.Float("linearDrag", rb.LinearDrag()));
    rb.SetAngularDrag(f.Float("angularDrag", rb.AngularDrag()));
    rb.SetGravityScale(f.Float("gravityScale", rb.GravityScale()));
    rb.SetFreezeRotation(f.Bool("freezeRotation", rb.FreezeRotation()));
    rb.SetSleepingAllowed(f.Bool("sleepingAllowed", rb.SleepingAllowed()));
    const std::string detection = f.String("collisionDetection", "Discrete");
    if (detection == "Discrete") {
        rb.SetCollisionDetection(CollisionDetectionMode2D::Discrete);
    } else if (detection == "Continuous") {
        rb.SetCollisionDetection(CollisionDetectionMode2D::Continuous);
    } else {
        f.Fail("collisionDetection", "expected \"Discrete\" or \"Continuous\"");
    }
    if (auto material = PhysicsFields::ReadMaterial(f, "sharedMaterial")) rb.SetSharedMaterial(std::move(material));
    // Must follow bodyType: a static body takes no velocity, and leaving Dynamic clears one set
    // earlier.
    rb.SetVelocity(f.Vector2Value("velocity", rb.Velocity()));
    rb.SetAngularVelocity(f.Float("angularVelocity", rb.AngularVelocity()));
});

Rigidbody2D::~Rigidbody2D() {
    // The hooks have taken the body out already; this only guards against a component
    // freed without them.
    if (body && world) world->RemoveRigidbody(*this);
}

void Rigidbody2D::OnEnable() {
    world = &PhysicsWorld::For(*gameObject()->GetScene());
    world->AddRigidbody(*this);
}

void Rigidbody2D::OnDisable() {
    if (world) world->RemoveRigidbody(*this);
}

void Rigidbody2D::OnDestroy() {
    if (world) world->RigidbodyDestroyed(*this);
}

// Gives a dynamic body its mass, either straight from its shapes or scaled to the mass field. It
// has to run again after anything that makes Box2D reset the mass data.
void Rigidbody2D::ApplyMass() {
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ResetMassData();  // mass, centre and inertia from the shapes' density
    if (useAutoMass) return;
    b2MassData data;
    body->GetMassData(&data);
    const float target = std::max(mass, kMinimumMass);
    // Box2D's inertia is about the body's origin, so the part due to the centre's distance is
    // taken off, the rest scaled, and that part added back for the new mass. Mass 2, centre 1 away
    // and inertia 3 leave 1 about the centre; for mass 4 that doubles to 2, plus 4 gives 6.
    const float centerSq = b2Dot(data.center, data.center);
    // Keep the shapes' distribution, scaled to the mass asked for.
    const float centralInertia = data.I - data.mass * centerSq;
    // Shapes without density give mass 0; a scale of 0 avoids dividing by it.
    const float scale = data.mass > 0 ? target / data.mass : 0.0f;
    // Rounding could leave the central inertia slightly negative, hence the floor at zero.
    data.I = std::max(0.0f, centralInertia * scale) + target * centerSq;
    data.mass = target;
    body->SetMassData(&data);
}

// Sends these settings together, so a setter can change its one field and call this. Without a
// body it does nothing.
void Rigidbody2D::ApplyBodySettings() {
    if (!body) return;
    body->SetLinearDamping(linearDrag);
    body->SetAngularDamping(angularDrag);
    body->SetGravityScale(gravityScale);
    body->SetSleepingAllowed(sleepingAllowed);
    // A bullet is also swept against other moving bodies; Box2D sweeps ordinary dynamic bodies
    // only against static and kinematic ones.
    body->SetBullet(collisionDetection == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType) return;
    const RigidbodyType2D previous = bodyType;
    bodyType = type;
    if (!body) {
        // With no body the velocity waits in these fields, so it is dropped here just as the
        // body's is below.
        if (previous == RigidbodyType2D::Dynamic) {
            velocity = {};
            angularVelocity = 0;
        }
        return;
    }
    if (previous == RigidbodyType2D::Dynamic) {
        // A kinematic body keeps moving at its velocity: stop it where it is.
        body->SetLinearVelocity({0, 0});
        body->SetAngularVelocity(0);
    }
    body->SetType(ToB2(type));
    // Only when simulated, or the pair of calls would switch on a body that is meant to be off.
    if (simulated) {
        // Box2D would look for the body's contacts only after the next step; going
        // through a disable makes it look at the start of the step, as for new shapes,
        // so a contact that goes on is not reported as an exit and a new enter.
        body->SetEnabled(false);
        body->SetEnabled(true);
    }
    // Comes after SetType, which resets the mass data, and because ApplyMass acts only on a body
    // that is already dynamic.
    ApplyMass();
}

void Rigidbody2D::SetSimulated(bool value) {
    if (simulated == value) return;
    simulated = value;
    // The body and its settings stay; Box2D only takes its shapes out of collision and stops
    // simulating it.
    if (body) body->SetEnabled(value);
}

// With auto mass the shapes decide, so the result is 0 without a body and for one that is not
// dynamic.
float Rigidbody2D::Mass() const {
    if (!useAutoMass) return mass;
    return body ? body->GetMass() : 0.0f;
}

void Rigidbody2D::SetMass(float value) {
    mass = std::max(value, kMinimumMass);
    // Under auto mass the value is only stored and leaves the body as it is.
    if (!useAutoMass) ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool value) {
    if (useAutoMass == value) return;
    if (value) mass = Mass();
    useAutoMass = value;
    ApplyMass();
}

void Rigidbody2D::SetGravityScale(float value) {
    gravityScale = value;
    if (body) {
        body->SetGravityScale(value);
        body->SetAwake(true);  // a sleeping body would not notice
    }
}

void Rigidbody2D::SetLinearDrag(float value) {
    // A negative damping would speed the body up instead of slowing it.
    linearDrag = std::max(0.0f, value);
    ApplyBodySettings();
}

void Rigidbody2D::SetAngularDrag(float value) {
    angularDrag = std::max(0.0f, value);
    ApplyBodySettings();
}

void Rigidbody2D::SetFreezeRotation(bool value) {
    freezeRotation = value;
    if (body) {
        body->SetFixedRotation(value);  // resets the mass data
        // Puts the requested mass back when auto mass is off; otherwise freezing the rotation
        // would change the body's weight.
        ApplyMass();
    }
}

void Rigidbody2D::SetSleepingAllowed(bool value) {
    sleepingAllowed = value;
    ApplyBodySettings();
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode) {
    collisionDetection = mode;
    ApplyBodySettings();
}

void Rigidbody2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    sharedMaterial = std::move(material);
    for (Collider2D* c : colliders) c->ApplyMaterial();
}

// The field can be out of date while a body exists, since SetVelocity then writes only to the
// body.
Vector2 Rigidbody2D::Velocity() const {
    if (!body) return velocity;
    const b2Vec2& v = body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 value) {
    if (body) {
        if (body->GetType() != b2_staticBody) body->SetLinearVelocity({value.x, value.y});
    } else if (bodyType != RigidbodyType2D::Static) {
        velocity = value;
    }
}

// Both sources are in radians, so one conversion serves either.
float Rigidbody2D::AngularVelocity() const { return (body ? body->GetAngularVelocity() : angularVelocity) * Rad2Deg; }

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    const float radians = degreesPerSecond * Deg2Rad;
    if (body) {
        if (body->GetType() != b2_staticBody) body->SetAngularVelocity(radians);
    } else if (bodyType != RigidbodyType2D::Static) {
        angularVelocity = radians;
    }
}

Vector2 Rigidbody2D::Position() const {
    if (!body) return transform()->Position();
    const b2Vec2& p = body->GetPosition();
    return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vector2 value) {
    Transform* t = transform();
    // Physics is flat, so the transform's depth is carried over unchanged.
    t->SetPosition({value.x, value.y, t->Position().z});
    if (body) {
        world->TeleportBody(body, value, body->GetAngle());
        // Read after the transform was written; an earlier version would make this very change
        // look like a later move.
        syncedVersion = t->Version();
    }
}

// Box2D does not wrap the angle: after two full turns this gives 720 with a body.
float Rigidbody2D::Rotation() const { return body ? body->GetAngle() * Rad2Deg : transform()->Rotation2D(); }

void Rigidbody2D::SetRotation(float degrees) {
    Transform* t = transform();
    t->SetRotation2D(degrees);
    if (body) {
        // Position() reads the body here, so turning it leaves it where the simulation has it.
        world->TeleportBody(body, Position(), degrees * Deg2Rad);
        writtenAngle = degrees * Deg2Rad;
        syncedVersion = t->Version();
    }
}

Vector2 Rigidbody2D::WorldCenterOfMass() const {
    if (!body) return transform()->Position();
    const b2Vec2& c = body->GetWorldCenter();
    return {c.x, c.y};
}

// Nothing moves yet: the target is only recorded, and a second call replaces it while it waits.
// The flag is separate because any point, even (0,0), is a valid target.
void Rigidbody2D::MovePosition(Vector2 target) {
    hasMoveTarget = true;
    moveTarget = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
    hasMoveRotation = true;
    moveRotation = degrees * Deg2Rad;
}

// An impulse changes the velocity at once by force / mass: 10 on mass 2 adds 5. A force gathers
// until the step and is multiplied by its time: 10 on mass 2 over 0.02 s adds 0.1. Passing true
// wakes a sleeping body. Calls without a dynamic body are dropped, not kept for later.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    } else {
        body->ApplyForceToCenter({force.x, force.y}, true);
    }
}

// Off the centre of mass this also spins the body: an impulse of (0,1) applied 2 to the right of
// the centre gives an angular impulse of 2, counter-clockwise.
void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        body->ApplyLinearImpulse({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
    } else {
        body->ApplyForce({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        body->ApplyAngularImpulse(torque, true);
    } else {
        body->ApplyTorque(torque, true);
    }
}

bool Rigidbody2D::IsAwake() const { return body && body->IsAwake(); }

// Box2D also clears the body's velocities and gathered forces when it is put to sleep.
void Rigidbody2D::Sleep() {
    if (body) body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (body) body->SetAwake(true);
}

// One touching collider is enough. A rigidbody without colliders, or one with no world yet,
// touches nothing.
bool Rigidbody2D::IsTouching(const Collider2D* other) const {
    if (!world) return false;
    return std::any_of(colliders.begin(), colliders.end(), [&](const Collider2D* c) { return world->AreTouching(c, other); });
}

}  // namespace Engine

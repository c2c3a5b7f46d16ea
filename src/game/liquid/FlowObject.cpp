/*
 * Runs one liquid particle from launch to destruction. Init copies the emission point and sets the
 * launch velocity, and SetState gives the kind its gravity, layer and picture. After that, Update
 * either eases the picture's size or pushes gas upward. Contacts with other particles change a
 * counter that ScaleP turns into a target size, while cup zone triggers are passed on to the
 * emitter, which owns the particle's life state and the cup counts.
 */
#include "game/liquid/FlowObject.h"

#include <any>
#include <cmath>
#include <random>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/data/CommonTools.h"
#include "game/level/ObjTween.h"
#include "game/liquid/FlowObjectGenerator.h"

namespace Game {
namespace {

// The game's layer table names "Gas" once, before any template asks for it.
const bool gasLayerNamed = [] {
    // A negative number means no layer carries the name; a "Gas" layer that is already there keeps
    // its own number.
    if (Engine::LayerMask::NameToLayer(FlowObject::GasLayerName) < 0)
        Engine::LayerMask::SetLayerName(FlowObject::GasLayerNumber, FlowObject::GasLayerName);
    return true;
}();

// std::any matches the exact type only, so a plain pointer and a pointer to const each need their
// own cast. A stored null pointer comes back as null, just like a wrong type, and Init reports
// both the same way.
const FlowEmissionInfo* EmissionOf(const std::any& objs) {
    if (const auto* value = std::any_cast<FlowEmissionInfo>(&objs)) return value;
    if (const auto* pointer = std::any_cast<FlowEmissionInfo*>(&objs)) return *pointer;
    if (const auto* pointer = std::any_cast<const FlowEmissionInfo*>(&objs)) return *pointer;
    return nullptr;
}

float Jitter() {
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    return jitter(CommonTools::Random());
}

Engine::Vector3 Lerp(Engine::Vector3 a, Engine::Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace

std::string_view LifeStateName(FlowObject::LIFESTATE life) {
    switch (life) {
        case FlowObject::LIFESTATE::GOING: return "GOING";
        case FlowObject::LIFESTATE::ENTER: return "ENTER";
        case FlowObject::LIFESTATE::OUT: return "OUT";
    }
    return {};
}

int FlowObject::GasLayer() {
    (void)gasLayerNamed;
    // Looked up on each call, so the answer is right even if the start-up initialiser above has
    // not run yet or the name is no longer in the table.
    const int layer = Engine::LayerMask::NameToLayer(GasLayerName);
    if (layer >= 0) return layer;
    Engine::LayerMask::SetLayerName(GasLayerNumber, GasLayerName);
    return GasLayerNumber;
}

// Found on first use and kept; it is looked up again while the reference is empty. The result may
// be null, so callers check it.
Engine::Rigidbody2D* FlowObject::Body() {
    if (!mbody2D) mbody2D = GetComponent<Engine::Rigidbody2D>();
    return mbody2D.Get();
}

void FlowObject::Init(const std::any& objs) {
    const FlowEmissionInfo* info = EmissionOf(objs);
    if (!info) {
        Engine::Log::Error("FlowObject.Init: expected the emission point the particle comes from");
        return;
    }
    emission = *info;
    const Engine::Transform* point = emission.emissPoint.Get();
    const Engine::Transform* spout = point ? point->Parent() : nullptr;
    Engine::Rigidbody2D* body = Body();
    // Without a parent to read the turn from, or without a body, the emission is still kept but
    // the velocity stays as it was.
    if (!spout || !body) return;
    // The turn is read in 0..360, as the editor shows it; the quaternion's sign follows
    // the angle as it was set (-270 is 90 turned the other way round).
    const float z = spout->LocalEulerAngles().z;
    // fmod keeps the sign, so -270 gives -270 and becomes 90 after adding 360. The comparisons
    // below are exact: 89.9 already counts as pouring down.
    float shown = std::fmod(z, 360.0f);
    if (shown < 0) shown += 360.0f;
    Engine::Vector2 velocity;
    if (shown == 90.0f) {
        // Half the angle tells the two ways of reaching 90 apart: z = 90 gives sin(45) = 0.71 and
        // pours to +speed_x, z = -270 gives sin(-135) = -0.71 and pours to -speed_x.
        const float quaternionZ = std::sin(z * Engine::Deg2Rad * 0.5f);
        velocity = {(quaternionZ >= 0 ? 1.0f : -1.0f) * speed_x, Jitter()};
    } else if (shown == 270.0f) {
        velocity = {-speed_x, Jitter()};
    } else {
        velocity = {Jitter(), -speed_y};
    }
    body->SetVelocity(velocity);
}

void FlowObject::Register() {
    onStartBody = true;
    enterFlowObj = 0;
    ObsRigidbody::Register();
    // A kind set earlier is kept. Once this has made the particle water, a later SetState(WATER)
    // returns at once and leaves the velocity alone.
    if (currentState == STATES::NONE) SetState(STATES::WATER);
}

void FlowObject::EndLife() {
    ObsBase::EndLife();
    if (Engine::Rigidbody2D* body = Body()) body->SetBodyType(Engine::RigidbodyType2D::Kinematic);
    Clear();
}

void FlowObject::Clear() {
    if (gameObject()) Engine::Destroy(gameObject());
}

void FlowObject::SetState(STATES newState) {
    if (newState == currentState) return;
    Engine::Rigidbody2D* body = Body();
    switch (newState) {
        case STATES::WATER:
            if (body) body->SetGravityScale(gravity);
            break;
        case STATES::GAS:
            particleLifeTime *= 0.5f;
            if (body) body->SetGravityScale(0);
            gameObject()->SetLayer(GasLayer());
            break;
        case STATES::LAVA:
            if (body) body->SetGravityScale(0.3f);
            break;
        case STATES::NONE:
            Engine::Destroy(gameObject());
            // Leaves before the picture lookup below: the array has three entries, and NONE would
            // index a fourth.
            return;
    }
    currentState = newState;
    startTime = Engine::Time::time;
    // A real change of kind drops whatever velocity was set before it, including one from Init.
    if (body) body->SetVelocity({0, 0});
    if (Engine::GameObject* old = currentImage.Get()) old->SetActive(false);
    currentImage = particleImages[static_cast<std::size_t>(newState)];
    if (Engine::GameObject* shown = currentImage.Get()) shown->SetActive(true);
}

void FlowObject::AnimatePicture() {
    Engine::GameObject* image = currentImage.Get();
    const float e = ScaleP();
    // ScaleP gives one of two values, 0.3 or 0.225 with the default scaleP, so a tween begins only
    // when the particle gains its first neighbour or loses its last. curScaleP starts at 0, which
    // makes the first update begin one too.
    if (e != curScaleP) {
        curScaleP = e;
        // The stretch shows the speed at the moment the particle joins or leaves a cluster.
        const Engine::Rigidbody2D* body = Body();
        const Engine::Vector2 v = body ? body->Velocity() : Engine::Vector2{};
        // Starting from the scale now on screen lets a tween that is cut short run on into the
        // next one without a jump.
        tweenFrom = image ? image->transform()->LocalScale() : Engine::Vector3{};
        // With e = 0.3 and a velocity of (0, -3) the target is (0.3, 0.4, 0.3): the picture
        // stretches along the axis of motion, whichever way it moves.
        tweenTo = {e + std::fabs(v.x) / 30.0f, e + std::fabs(v.y) / 30.0f, e};
        tweenElapsed = 0;
    }
    if (tweenElapsed >= ScaleTweenSeconds) return;
    tweenElapsed += Engine::Time::deltaTime;
    // The clamp makes the last step land exactly on the target even when a long frame overshoots
    // the half second.
    const float t = ObjTween::Evaluate(TweenEase::OutQuad, std::min(1.0f, tweenElapsed / ScaleTweenSeconds));
    if (image) image->transform()->SetLocalScale(Lerp(tweenFrom, tweenTo, t));
}

void FlowObject::Update() {
    switch (currentState) {
        case STATES::WATER:
        case STATES::LAVA:
            AnimatePicture();
            break;
        case STATES::GAS:
            // The push is applied each frame below the limit, so the limit stops further pushing
            // but does not cut a speed already reached.
            if (Engine::Rigidbody2D* body = Body(); body && body->Velocity().y < GasMaxRiseSpeed)
                body->AddForce({0, GAS_FLOATABILITY});
            break;
        case STATES::NONE:
            break;
    }
}

void FlowObject::OnCollisionEnter2D(const Engine::Collision2D& collision) {
    // Enter and exit use the same name test, so each counted contact is also taken off again;
    // counting anything else on one side only would leave the particle at the wrong size.
    if (const Engine::GameObject* other = collision.gameObject(); other && other->Name() == CloneName) ++enterFlowObj;
}

void FlowObject::OnCollisionExit2D(const Engine::Collision2D& collision) {
    if (const Engine::GameObject* other = collision.gameObject(); other && other->Name() == CloneName) --enterFlowObj;
}

void FlowObject::OnTriggerEnter2D(Engine::Collider2D* other) {
    // The zone is recognised by its object's name alone; the emitter then finds the cup on the
    // zone's parent.
    if (!other || other->gameObject()->Name() != CupZoneName || !FlowObjectGenerator::HasInstance()) return;
    FlowObjectGenerator::Instance()->ChangeFlowState(this, LIFESTATE::ENTER, other);
}

void FlowObject::OnTriggerExit2D(Engine::Collider2D* other) {
    if (!other || other->gameObject()->Name() != CupZoneName || !FlowObjectGenerator::HasInstance()) return;
    FlowObjectGenerator::Instance()->ChangeFlowState(this, LIFESTATE::OUT, other);
}

INKBLOOM_REGISTER_COMPONENT(FlowObject, [](FlowObject& c, Engine::FieldReader& f) {
    ObsRigidbody::ReadFields(c, f);
    const auto paths = f.StringList("particleImages");
    if (paths.size() > c.particleImages.size()) f.Fail("particleImages", "one picture per kind: water, gas, lava");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Paths are resolved later, so the slot number is captured by value while the component is
        // captured by reference and must still be at the same address then. Fewer than three paths
        // leave the remaining kinds without a picture.
        f.Pending().push_back({paths[i], "particleImages", [&c, i](Engine::GameObject* image) { c.particleImages[i] = image; }});
    }
    c.GAS_FLOATABILITY = f.Float("GAS_FLOATABILITY", c.GAS_FLOATABILITY);
    c.particleLifeTime = f.Float("particleLifeTime", c.particleLifeTime);
    c.scaleP = f.Float("scaleP", c.scaleP);
    c.gravity = f.Float("gravity", c.gravity);
    c.speed_x = f.Float("speed_x", c.speed_x);
    c.speed_y = f.Float("speed_y", c.speed_y);
});

}  // namespace Game

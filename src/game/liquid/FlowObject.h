// One liquid particle: a small dynamic body with a circle collider and a picture per
// kind (water, gas, lava), made from the template "Prefabs/Flow/FlowObj" by the emitter.
// Kinds differ in gravity: water falls with `gravity`, lava slowly, gas floats up on its
// own layer "Gas". A particle touching other particles shows a larger picture, so the
// drawn liquid looks continuous; entering and leaving a cup's counting zone ("area") is
// reported to the emitter, which counts the cup.
//
// It registers like an obstacle (switched on: a dynamic body, water unless it already
// has a kind).
#pragma once

#include <array>
#include <string_view>

#include "engine/Math.h"
#include "engine/Object.h"
#include "game/level/ObsRigidbody.h"
#include "game/liquid/FlowEmissionInfo.h"

namespace Engine {
class Collider2D;
class GameObject;
struct Collision2D;
}  // namespace Engine

namespace Game {

class FlowObject : public ObsRigidbody {
public:
    using STATES = FlowObjectState;
    enum class LIFESTATE : int {
        GOING = 0,  // falling freely
        ENTER = 1,  // inside a cup's zone
        OUT = 2,    // left a cup's zone
    };

    static constexpr const char* TemplatePath = "Prefabs/Flow/FlowObj";
    // What instances of the template are called; contacts with these count as liquid.
    static constexpr const char* CloneName = "FlowObj(Clone)";
    static constexpr const char* ParticleTag = "DynamicParticle";
    static constexpr const char* CupZoneName = "area";
    static constexpr const char* GasLayerName = "Gas";
    // The layer given the name "Gas" when nothing else named one.
    static constexpr int GasLayerNumber = 8;
    // Seconds over which the picture follows a change of ScaleP.
    static constexpr float ScaleTweenSeconds = 0.5f;
    // Gas is pushed up until it rises this fast.
    static constexpr float GasMaxRiseSpeed = 50.0f;

    STATES currentState = STATES::NONE;
    // One picture per kind, indexed by STATES (water, gas, lava).
    std::array<Engine::Ref<Engine::GameObject>, 3> particleImages;
    Engine::Ref<Engine::GameObject> currentImage;
    float GAS_FLOATABILITY = 7;
    // Recorded for the kinds; nothing ends a particle by age.
    float particleLifeTime = 3;
    float startTime = 0;
    LIFESTATE life = LIFESTATE::GOING;
    // Picture scale while touching other particles.
    float scaleP = 0.3f;
    // Gravity scale of water.
    float gravity = 1;
    // Other particles touching it now.
    int enterFlowObj = 0;
    // The emission point it came from.
    FlowEmissionInfo emission;
    float speed_x = 0.8f;
    float speed_y = 1.5f;
    // Scale factor last animated to.
    float curScaleP = 0;

    // scaleP while it touches other particles; a lone particle looks smaller (0.75 x).
    float ScaleP() const { return enterFlowObj != 0 ? scaleP : 0.75f * scaleP; }

    // objs holds a FlowEmissionInfo (or a pointer to one): keeps it and sets the launch
    // velocity from the turn of the emission point's parent: 90 degrees pours sideways
    // (+speed_x, or -speed_x when the turn's quaternion is negative), 270 pours to the
    // left, anything else straight down at speed_y; each with a jitter of +-0.1.
    void Init(const std::any& objs) override;
    // Simulated from the start, no neighbours yet, water unless it has a kind.
    void Register() override;
    // Marked died, switched off, held still, then its object is destroyed.
    void EndLife() override;
    // Destroys the particle's object.
    void Clear();
    // Water: gravity scale `gravity`; gas: half the life time, no gravity, layer "Gas";
    // lava: gravity scale 0.3; NONE: the object is destroyed and nothing else happens.
    // Then the kind is recorded, the clock noted, the body stopped and the kind's picture
    // shown. Nothing happens when the kind does not change.
    void SetState(STATES newState);

    // The number of the layer "Gas" (named at start-up when no layer carries the name).
    static int GasLayer();

    void Update() override;
    void OnCollisionEnter2D(const Engine::Collision2D& collision) override;
    void OnCollisionExit2D(const Engine::Collision2D& collision) override;
    void OnTriggerEnter2D(Engine::Collider2D* other) override;
    void OnTriggerExit2D(Engine::Collider2D* other) override;

    // The picture's tween target and whether it is still running (tests, the liquid pass).
    Engine::Vector3 ScaleTarget() const { return tweenTo; }
    bool IsScaleTweening() const { return tweenElapsed < ScaleTweenSeconds; }

private:
    Engine::Rigidbody2D* Body();
    void AnimatePicture();

    Engine::Vector3 tweenFrom{};
    Engine::Vector3 tweenTo{};
    float tweenElapsed = ScaleTweenSeconds;
};

std::string_view LifeStateName(FlowObject::LIFESTATE life);

}  // namespace Game

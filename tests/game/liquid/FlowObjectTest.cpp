// The liquid particle from the shipped template: its launch from a spout, its kinds and
// their gravity, the picture that swells in company, gas rising on its own layer, and
// the end of its life.
#include "game/liquid/FlowObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "LiquidFixture.h"
#include "engine/Template.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/ErrorLines.h"

namespace {

using namespace Game;
using Engine::Vector2;

// Particles here come from the template instead of being put together by hand, so the assertions
// cover the component wiring the template carries: body, collider and the three pictures.
class FlowObjectTest : public LiquidTests::LiquidFixture {
protected:
    // Uses EXPECT because ASSERT macros can't be used in a function that returns a value. A failed
    // load therefore records a failure and hands back null, which a caller has to check before
    // using the pointer.
    FlowObject* Particle(Vector2 at = {0, 0}) {
        Engine::GameObject* go = Engine::Template::Instantiate(FlowObject::TemplatePath);
        EXPECT_NE(go, nullptr);
        if (!go) return nullptr;
        go->transform()->SetPosition(at);
        return go->GetComponent<FlowObject>();
    }
    static Engine::Rigidbody2D* Body(FlowObject* flow) { return flow->GetComponent<Engine::Rigidbody2D>(); }

    // A spout turned by `degrees` with its emission point as a child.
    FlowEmissionInfo Spout(float degrees, bool withParent = true) {
        // Without a parent the point stands alone in the scene and there is no spout turn to read;
        // the NoSpout case relies on this and expects a launch velocity of zero.
        Engine::GameObject* point = scene.CreateGameObject("point");
        if (withParent) {
            Engine::GameObject* spout = scene.CreateGameObject("spout");
            spout->transform()->SetLocalEulerAngles({0, 0, degrees});
            point->transform()->SetParent(spout->transform(), false);
        }
        FlowEmissionInfo info;
        info.emissPoint = point->transform();
        return info;
    }
};

TEST_F(FlowObjectTest, TheTemplateMakesATaggedDynamicWaterParticle) {
    FlowObject* flow = Particle();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->gameObject()->Name(), "FlowObj(Clone)");
    EXPECT_EQ(flow->gameObject()->Tag(), "DynamicParticle");
    EXPECT_EQ(flow->currentState, FlowObject::STATES::WATER) << "registered as water";
    EXPECT_EQ(flow->life, FlowObject::LIFESTATE::GOING);
    EXPECT_EQ(flow->enterFlowObj, 0);
    EXPECT_TRUE(flow->onStartBody);
    ASSERT_NE(Body(flow), nullptr);
    EXPECT_EQ(Body(flow)->BodyType(), Engine::RigidbodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(Body(flow)->GravityScale(), flow->gravity);
    ASSERT_NE(flow->GetComponent<Engine::CircleCollider2D>(), nullptr);
    // The picture index is the numeric value of the kind, with water at 0.
    for (std::size_t kind = 0; kind < 3; ++kind) {
        ASSERT_TRUE(flow->particleImages[kind]) << kind;
        EXPECT_EQ(flow->particleImages[kind]->ActiveSelf(), kind == 0) << "only the water picture shows";
    }
    EXPECT_EQ(flow->currentImage.Get(), flow->particleImages[0].Get());
}

// Each velocity component is either an exact expected value or NAN, which stands for a small
// random spread around zero.
struct LaunchCase {
    const char* name;
    float spoutDegrees;
    bool withParent;
    float vx;  // expected, NAN: jitter within 0.1
    float vy;
};

class LaunchTest : public FlowObjectTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchTest, TheSpoutsTurnSetsTheLaunch) {
    const LaunchCase& c = GetParam();
    // Repeated because the jitter is random and a single draw could land within 0.1 by luck. No
    // frame is stepped, so the velocity is read before gravity or contact with earlier trials'
    // particles can alter it.
    for (int trial = 0; trial < 8; ++trial) {
        FlowObject* flow = Particle();
        FlowEmissionInfo info = Spout(c.spoutDegrees, c.withParent);
        flow->Init(&info);
        const Vector2 v = Body(flow)->Velocity();
        // NAN compares unequal to everything, itself included, so the marker has to be detected
        // with isnan.
        if (std::isnan(c.vx)) {
            EXPECT_LE(std::fabs(v.x), 0.1f);
        } else {
            EXPECT_FLOAT_EQ(v.x, c.vx);
        }
        if (std::isnan(c.vy)) {
            EXPECT_LE(std::fabs(v.y), 0.1f);
        } else {
            EXPECT_FLOAT_EQ(v.y, c.vy);
        }
        EXPECT_EQ(flow->emission.emissPoint.Get(), info.emissPoint.Get()) << "it keeps its emission point";
    }
}

// The sign depends on the angle as given, not on the direction it ends in. A turn of 90 expects
// +0.8, yet 450 and -270 point the same way and expect -0.8. Wrapping the angle into 0 to 360
// before choosing the launch would turn both into 90 and break those rows.
INSTANTIATE_TEST_SUITE_P(Spouts, LaunchTest,
                         ::testing::Values(LaunchCase{"Upright", 0, true, NAN, -1.5f},
                                           LaunchCase{"Slanted45", 45, true, NAN, -1.5f},
                                           LaunchCase{"Turned90", 90, true, 0.8f, NAN},
                                           LaunchCase{"Turned270", 270, true, -0.8f, NAN},
                                           LaunchCase{"TurnedMinus90", -90, true, -0.8f, NAN},
                                           LaunchCase{"TurnedMinus270", -270, true, -0.8f, NAN},
                                           LaunchCase{"Turned450", 450, true, -0.8f, NAN},
                                           LaunchCase{"Upside180", 180, true, NAN, -1.5f},
                                           LaunchCase{"NoSpout", 0, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowObjectTest, InitWithoutAnEmissionPointIsRefused) {
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("FlowObject.Init: expected the emission point the particle comes from", 1);
    FlowObject* flow = Particle();
    // Init takes a std::any, and the other tests pass a FlowEmissionInfo pointer. An int holds the
    // wrong type, so the call must log its error and leave the body at rest.
    flow->Init(std::any(42));
    EXPECT_TRUE(log.Contains("FlowObject.Init"));
    EXPECT_EQ(Body(flow)->Velocity(), Vector2(0, 0));
}

struct KindCase {
    const char* name;
    FlowObject::STATES state;
    float gravityScale;
    bool gasLayer;
    float lifeTime;
};

class KindTest : public FlowObjectTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, EachKindHasItsGravityPictureAndLayer) {
    FlowObject* flow = Particle();
    FlowEmissionInfo info = Spout(0);
    // Launching first gives the particle a downward speed of 1.5. Without it, the check that a
    // change of kind stops the particle would pass even if nothing were stopped.
    flow->Init(&info);
    // The clock is moved after Init, so a startTime of 2.5 shows that the change of kind restarted
    // the particle's time.
    Engine::Time::time = 2.5f;
    flow->SetState(GetParam().state);
    EXPECT_EQ(flow->currentState, GetParam().state);
    EXPECT_FLOAT_EQ(Body(flow)->GravityScale(), GetParam().gravityScale);
    // Comparing the two booleans checks both directions: gas must be on the layer, and water and
    // lava must not be.
    EXPECT_EQ(flow->gameObject()->Layer() == Engine::LayerMask::NameToLayer("Gas"), GetParam().gasLayer);
    EXPECT_FLOAT_EQ(flow->particleLifeTime, GetParam().lifeTime);
    // The enum value doubles as the index into particleImages, so renumbering the kinds means
    // reordering the pictures too.
    const auto kind = static_cast<std::size_t>(GetParam().state);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(flow->particleImages[k]->ActiveSelf(), k == kind) << k;
    // The template already starts as water, so setting water again is no change of kind and must
    // not reset the motion.
    if (GetParam().state != FlowObject::STATES::WATER) {
        EXPECT_EQ(Body(flow)->Velocity(), Vector2(0, 0)) << "a change of kind stops the particle";
        EXPECT_FLOAT_EQ(flow->startTime, 2.5f);
    } else {
        EXPECT_FLOAT_EQ(Body(flow)->Velocity().y, -1.5f) << "water keeps its launch";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest,
                         ::testing::Values(KindCase{"Water", FlowObject::STATES::WATER, 1, false, 3},
                                           KindCase{"Gas", FlowObject::STATES::GAS, 0, true, 1.5f},
                                           KindCase{"Lava", FlowObject::STATES::LAVA, 0.3f, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowObjectTest, TheGasLayerIsNamed) {
    // Checked first because two failed lookups could return the same value and satisfy the
    // comparison below.
    EXPECT_GE(Engine::LayerMask::NameToLayer("Gas"), 0);
    EXPECT_EQ(FlowObject::GasLayer(), Engine::LayerMask::NameToLayer("Gas"));
}

TEST_F(FlowObjectTest, NoneDestroysTheParticle) {
    FlowObject* flow = Particle();
    // The Ref turns false once the object is destroyed, whereas a raw pointer would be left
    // dangling.
    Engine::Ref<Engine::GameObject> object(flow->gameObject());
    flow->SetState(FlowObject::STATES::NONE);
    EXPECT_EQ(flow->currentState, FlowObject::STATES::WATER) << "nothing else happens";
    // Destruction takes effect during the frame, which is why the state could still be read just
    // above.
    Frame();
    EXPECT_FALSE(object);
}

TEST_F(FlowObjectTest, GasRisesUnderAConstantForceUntilItIsFast) {
    FlowObject* flow = Particle({0, 0});
    flow->SetState(FlowObject::STATES::GAS);
    Frames(30);
    const float rising = Body(flow)->Velocity().y;
    EXPECT_GT(rising, 0.5f) << "no gravity, pushed up";
    EXPECT_GT(flow->transform()->Position().y, 0.1f);
    Frames(30);
    EXPECT_GT(Body(flow)->Velocity().y, rising) << "still speeding up";

    // 60 lies above the limit of 50, so no new push may be asked for from here on.
    Body(flow)->SetVelocity({0, 60});
    Frames(3);  // the push asked for before the change is still applied once
    const float fast = Body(flow)->Velocity().y;
    EXPECT_NEAR(fast, 60, 0.2f);
    Frames(10);
    // Exact equality over ten frames also rules out gravity and drag acting on fast gas.
    EXPECT_FLOAT_EQ(Body(flow)->Velocity().y, fast) << "no force once it rises at 50 or more";
}

TEST_F(FlowObjectTest, ALoneParticleLooksSmallerThanOneInCompany) {
    // Gravity is global to the physics engine, so it is saved here and put back below. An ASSERT
    // placed between the two would return early and skip the restoring call.
    const Vector2 gravity = Engine::Physics2D::Gravity();
    Engine::Physics2D::SetGravity({0, 0});
    FlowObject* a = Particle({0, 0});
    FlowObject* b = Particle({3, 0});
    Frame();
    EXPECT_FLOAT_EQ(a->ScaleP(), 0.225f);
    EXPECT_FLOAT_EQ(a->ScaleTarget().z, 0.225f);
    EXPECT_FLOAT_EQ(a->curScaleP, 0.225f);
    // Long enough for the scale tween to finish, so the picture's real scale can be compared with
    // its target.
    Seconds(0.6f);
    EXPECT_FALSE(a->IsScaleTweening());
    const Engine::Vector3 lone = a->currentImage->transform()->LocalScale();
    EXPECT_NEAR(lone.x, a->ScaleTarget().x, 1e-5f);
    EXPECT_NEAR(lone.z, 0.225f, 1e-5f);

    b->transform()->SetPosition({0.1f, 0});  // overlapping: they touch at the next step
    Body(b)->SetVelocity({-0.3f, 0});
    Frames(2);  // at least one physics step
    Engine::Physics2D::SetGravity(gravity);
    // Both particles count the same contact, one each.
    EXPECT_EQ(a->enterFlowObj, 1);
    EXPECT_EQ(b->enterFlowObj, 1);
    EXPECT_FLOAT_EQ(a->ScaleP(), 0.3f);
    EXPECT_FLOAT_EQ(a->ScaleTarget().z, 0.3f);
    // The stretch varies with the motion, so x has only a lower bound while z is compared exactly.
    EXPECT_GE(a->ScaleTarget().x, 0.3f) << "plus the stretch of that moment";
    EXPECT_TRUE(a->IsScaleTweening());
}

TEST_F(FlowObjectTest, EndOfLifeHoldsTheParticleAndRemovesIt) {
    FlowObject* flow = Particle();
    Engine::Ref<Engine::GameObject> object(flow->gameObject());
    // The flags and the body type must be read before the next frame, because the object is gone
    // after it. A kinematic body no longer responds to gravity or collisions in the meantime.
    flow->EndLife();
    EXPECT_TRUE(flow->IsDiedObj);
    EXPECT_FALSE(flow->Enabled());
    EXPECT_EQ(Body(flow)->BodyType(), Engine::RigidbodyType2D::Kinematic);
    Frame();
    EXPECT_FALSE(object);
}

}  // namespace

// Bodies: falling, resting, body types, switching at run time, teleports, mass, forces,
// drag, sleeping, switching the component off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <new>

#include "PhysicsTestSupport.h"

namespace PhysicsTests {
namespace {

using RigidbodyTest = PhysicsTest;

// The tests build bodies with the fixture's helpers, advance them by steps of 0.02 s, and compare
// the result with values worked out by hand from Box2D's integration. They look at both sides of
// the link between a body and its transform: the simulation writes positions back to the object,
// and moving the object or its parent moves the body. Others change type, mass, drag or enabled
// state on bodies already in the world, where the change must take hold without losing position or
// speed. The last two check that each scene steps a world of its own.
TEST_F(RigidbodyTest, FreeFallFollowsTheFixedStep) {
    Rigidbody2D* rb = DynamicBox("Box", {0, 5});
    Steps(10);
    // Semi-implicit Euler: y_n = y_0 - g dt^2 n(n+1)/2.
    const float expected = 5.0f - 9.81f * kStep * kStep * 55.0f;
    EXPECT_NEAR(rb->transform()->Position().y, expected, 1e-4f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * kStep * 10, 1e-4f);
    EXPECT_FLOAT_EQ(rb->transform()->Position().x, 0.0f);
}

TEST_F(RigidbodyTest, DynamicBoxFallsAndRestsOnStaticBox) {
    StaticBox("Ground", {0, 0}, {10, 1});
    Rigidbody2D* rb = DynamicBox("Box", {0, 5});
    Steps(200);  // 4 s: long enough to land and settle
    const Vector3 p = rb->transform()->Position();
    // Ground top at 0.5, half the box 0.5; Box2D keeps a skin of about a centimetre.
    EXPECT_NEAR(p.y, 1.0f, 0.03f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(rb->transform()->Rotation2D(), 0.0f, 0.1f);
    EXPECT_NEAR(rb->Velocity().y, 0.0f, 1e-3f);
}

TEST_F(RigidbodyTest, WriteBackKeepsDepthAndTurnsTheObject) {
    GameObject* go = Make("Spinner", {1, 2});
    // The physics works in x and y only, so this depth of 7 must survive every write-back.
    go->transform()->SetLocalPosition({1, 2, 7});
    auto* rb = go->AddComponent<Rigidbody2D>();
    go->AddComponent<BoxCollider2D>();
    rb->SetGravityScale(0);
    // With any drag left the turn would fall short: 90 degrees per second for 50 steps, which is 1
    // s, gives exactly 90 degrees.
    rb->SetAngularDrag(0);
    rb->SetAngularVelocity(90);  // degrees per second
    Steps(50);
    EXPECT_FLOAT_EQ(go->transform()->Position().z, 7.0f);
    EXPECT_NEAR(go->transform()->Rotation2D(), 90.0f, 0.01f);
    EXPECT_NEAR(rb->Rotation(), 90.0f, 0.01f);
}

struct BodyTypeCase {
    const char* name;
    RigidbodyType2D type;
    float gravityScale;
    bool simulated;
    // Zero stands for no movement at all and is compared as such, not as a small movement.
    int expectedDirection;  // sign of the vertical movement after half a second
    // Found by googletest when it prints a parameter, so a failure shows the name of the case.
    friend void PrintTo(const BodyTypeCase& c, std::ostream* os) { *os << c.name; }
};

class BodyTypeTest : public PhysicsTest, public ::testing::WithParamInterface<BodyTypeCase> {};

TEST_P(BodyTypeTest, MovesAsItsTypeSays) {
    const BodyTypeCase& c = GetParam();
    Rigidbody2D* rb = DynamicBox("Body", {0, 5});
    // The helper has already made a dynamic body, so these three calls change a live one.
    rb->SetBodyType(c.type);
    rb->SetGravityScale(c.gravityScale);
    rb->SetSimulated(c.simulated);
    Steps(25);
    const float dy = rb->transform()->Position().y - 5.0f;
    if (c.expectedDirection == 0) {
        EXPECT_FLOAT_EQ(dy, 0.0f);
    } else {
        // Multiplying by the sign makes a movement in the expected direction positive. Free fall
        // over 25 steps covers about 1.28 units, well over the 0.5 asked for.
        EXPECT_GT(dy * static_cast<float>(c.expectedDirection), 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, BodyTypeTest,
                         ::testing::Values(BodyTypeCase{"DynamicFalls", RigidbodyType2D::Dynamic, 1, true, -1},
                                           BodyTypeCase{"NoGravity", RigidbodyType2D::Dynamic, 0, true, 0},
                                           BodyTypeCase{"NegativeGravityRises", RigidbodyType2D::Dynamic, -1, true, 1},
                                           BodyTypeCase{"KinematicStays", RigidbodyType2D::Kinematic, 1, true, 0},
                                           BodyTypeCase{"StaticStays", RigidbodyType2D::Static, 1, true, 0},
                                           BodyTypeCase{"NotSimulatedStays", RigidbodyType2D::Dynamic, 1, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, KinematicKeepsItsPlaceWhenSwitchedBackAndForth) {
    Rigidbody2D* rb = DynamicBox("Cup", {0, 5});
    rb->SetIsKinematic(true);
    Steps(50);
    EXPECT_FLOAT_EQ(rb->transform()->Position().y, 5.0f);

    // Repeated, so that a speed left over from one round would show in the next.
    for (int round = 0; round < 3; ++round) {
        rb->SetIsKinematic(false);
        Steps(10);
        const float fallen = rb->transform()->Position().y;
        EXPECT_LT(fallen, 5.0f);
        rb->SetIsKinematic(true);
        // Switching to kinematic clears the velocity. A kinematic body keeps moving at whatever
        // velocity it has, so the fall would otherwise go on without gravity.
        EXPECT_EQ(rb->Velocity(), Vector2(0, 0));
        Steps(50);
        // Stopped where it was switched, not drifting on at its old speed.
        EXPECT_FLOAT_EQ(rb->transform()->Position().y, fallen);
        // The transform and the body have to agree, not just one of them.
        EXPECT_FLOAT_EQ(rb->Position().y, fallen);
    }
}

TEST_F(RigidbodyTest, KinematicMovesAtItsOwnVelocity) {
    Rigidbody2D* rb = DynamicBox("Platform", {0, 0});
    rb->SetIsKinematic(true);
    // Set after the switch, because becoming kinematic clears the velocity. 1 unit per second for
    // 50 steps gives x = 1, and gravity leaves y alone.
    rb->SetVelocity({1, 0});
    Steps(50);
    EXPECT_NEAR(rb->transform()->Position().x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(rb->transform()->Position().y, 0.0f);
}

TEST_F(RigidbodyTest, MovePositionReachesTheTargetInOneStepAndStops) {
    Rigidbody2D* rb = DynamicBox("Pusher", {0, 0});
    rb->SetIsKinematic(true);
    rb->MovePosition({1.2f, 0.8f});
    Steps(1);
    EXPECT_NEAR(rb->Position().x, 1.2f, 1e-4f);
    EXPECT_NEAR(rb->Position().y, 0.8f, 1e-4f);
    // Covering 1.2 units in one step corresponds to 60 units per second. If that speed remained,
    // the five steps below would carry the body 6 units further.
    EXPECT_EQ(rb->Velocity(), Vector2(0, 0));
    Steps(5);
    EXPECT_NEAR(rb->transform()->Position().x, 1.2f, 1e-4f);
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsTheBodyAndKeepsItsSpeed) {
    Rigidbody2D* rb = DynamicBox("Box", {0, 5});
    Steps(10);
    const float speed = rb->Velocity().y;
    // Only the transform is written; the step that follows has to carry the new place into the
    // body before it integrates.
    rb->transform()->SetPosition({3, 10, 0});
    Steps(1);
    EXPECT_NEAR(rb->Position().x, 3.0f, 1e-5f);
    // The speed after 10 steps is -1.962. The next step adds -0.196 and moves the box by the sum
    // times 0.02, to about y = 9.957.
    EXPECT_NEAR(rb->Position().y, 10.0f + (speed - 9.81f * kStep) * kStep, 1e-4f);
    EXPECT_LT(rb->Velocity().y, speed);
}

TEST_F(RigidbodyTest, MovingAParentMovesTheBody) {
    GameObject* holder = Make("Holder", {0, 0});
    GameObject* go = Make("Box", {1, 0}, holder->transform());
    auto* rb = go->AddComponent<Rigidbody2D>();
    go->AddComponent<BoxCollider2D>();
    // Kinematic, so gravity does not blur the expected y of 5.
    rb->SetIsKinematic(true);
    // The box keeps its local offset of (1, 0), so its body belongs at (6, 5), though its own
    // transform was never written.
    holder->transform()->SetPosition({5, 5, 0});
    Steps(1);
    EXPECT_NEAR(rb->Position().x, 6.0f, 1e-5f);
    EXPECT_NEAR(rb->Position().y, 5.0f, 1e-5f);
}

TEST_F(RigidbodyTest, MassExplicitOrFromColliders) {
    Physics2D::SetGravity({0, 0});
    Rigidbody2D* rb = DynamicBox("Box", {0, 0}, {2, 1});
    // The 2 by 1 box does not count towards the mass until automatic mass is switched on.
    EXPECT_FLOAT_EQ(rb->Mass(), 1.0f);  // explicit by default
    rb->SetMass(2);
    EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
    rb->AddForce({10, 0});
    Steps(1);
    // A plain force acts over the step: 10 / 2 * 0.02 = 0.1.
    EXPECT_NEAR(rb->Velocity().x, 10.0f / 2.0f * kStep, 1e-5f);

    rb->GetComponent<BoxCollider2D>()->SetDensity(3);
    rb->SetUseAutoMass(true);
    EXPECT_NEAR(rb->Mass(), 6.0f, 1e-4f);  // area 2 x density 3
    // Clears the 0.1 gained above, which would otherwise add to the impulse result.
    rb->SetVelocity({0, 0});
    rb->AddForce({6, 0}, ForceMode2D::Impulse);
    // An impulse changes the velocity at once, 6 / 6 = 1, with no step in between.
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidbodyTest, ExplicitMassSurvivesColliderChanges) {
    Rigidbody2D* rb = DynamicBox("Box", {0, 0});
    rb->SetMass(2);
    // Box2D recomputes a body's mass from its fixtures when fixtures or the fixed rotation flag
    // change, so the explicit mass has to be applied again after each of these three calls.
    rb->gameObject()->AddComponent<CircleCollider2D>()->SetRadius(3);
    rb->GetComponent<BoxCollider2D>()->SetSize({4, 4});
    rb->SetFreezeRotation(true);
    EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
    Physics2D::SetGravity({0, 0});
    rb->AddForce({2, 0}, ForceMode2D::Impulse);
    // The impulse of 2 gives speed 1 only if the simulated body also weighs 2, so this checks more
    // than the stored number.
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidbodyTest, LinearDragSlowsTheBody) {
    Physics2D::SetGravity({0, 0});
    Rigidbody2D* rb = DynamicBox("Box", {0, 0});
    rb->SetLinearDrag(1);
    rb->SetVelocity({10, 0});
    Steps(50);
    // Box2D damping: v *= 1 / (1 + dt * drag) each step.
    EXPECT_NEAR(rb->Velocity().x, 10.0f * std::pow(1.0f / (1.0f + kStep), 50.0f), 1e-3f);
}

TEST_F(RigidbodyTest, FreezeRotationIgnoresTorque) {
    Physics2D::SetGravity({0, 0});
    Rigidbody2D* free = DynamicBox("Free", {0, 0});
    // Five units away, so the turning box cannot touch this one.
    Rigidbody2D* frozen = DynamicBox("Frozen", {5, 0});
    frozen->SetFreezeRotation(true);
    free->AddTorque(5, ForceMode2D::Impulse);
    frozen->AddTorque(5, ForceMode2D::Impulse);
    Steps(10);
    EXPECT_GT(std::fabs(free->transform()->Rotation2D()), 1.0f);
    EXPECT_FLOAT_EQ(frozen->transform()->Rotation2D(), 0.0f);
    EXPECT_FLOAT_EQ(frozen->AngularVelocity(), 0.0f);
}

TEST_F(RigidbodyTest, RestingBodyFallsAsleepAndWakesWhenAsked) {
    StaticBox("Ground", {0, 0}, {10, 1});
    // Starts 0.1 above its resting height, so almost all of the 3 s is spent at rest.
    Rigidbody2D* rb = DynamicBox("Box", {0, 1.1f});
    Steps(150);
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_TRUE(rb->IsAwake());
    rb->SetSleepingAllowed(false);
    // The same 3 s that put the box to sleep before must now leave it awake.
    Steps(150);
    EXPECT_TRUE(rb->IsAwake());
}

TEST_F(RigidbodyTest, SwitchedOffBodyLeavesTheWorldAndComesBack) {
    Rigidbody2D* rb = DynamicBox("Box", {0, 5});
    Steps(10);
    ASSERT_EQ(World().BodyCount(), 1);
    const float y = rb->transform()->Position().y;
    const float speed = rb->Velocity().y;
    rb->SetEnabled(false);
    EXPECT_FALSE(rb->HasBody());
    EXPECT_EQ(World().BodyCount(), 0);
    // The collider leaves together with the disabled body; it does not stay behind as a static
    // one.
    EXPECT_FALSE(rb->GetComponent<BoxCollider2D>()->IsInSimulation());
    Steps(20);
    EXPECT_FLOAT_EQ(rb->transform()->Position().y, y);
    rb->SetEnabled(true);
    EXPECT_EQ(World().BodyCount(), 1);
    // Read before the next step, so this is the stored speed and not a newly gained one.
    EXPECT_FLOAT_EQ(rb->Velocity().y, speed);
    Steps(1);
    EXPECT_LT(rb->transform()->Position().y, y);
}

TEST_F(RigidbodyTest, DestroyedRigidbodyLeavesItsColliderStaticInPlace) {
    StaticBox("Ground", {0, 0}, {10, 1});
    Rigidbody2D* rb = DynamicBox("Box", {0, 5});
    auto* box = rb->GetComponent<BoxCollider2D>();
    Steps(10);
    const float y = box->transform()->Position().y;
    // Only the component is destroyed. The object and its box stay, and the box must move to a
    // static body where it stands.
    scene.DestroyImmediate(rb);
    EXPECT_TRUE(box->IsInSimulation());
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    Steps(20);
    EXPECT_FLOAT_EQ(box->transform()->Position().y, y);
    // Now an obstacle at its own place.
    Rigidbody2D* ball = DynamicCircle("Ball", {0, y + 2}, 0.2f);
    Steps(100);
    // The box reaches 0.5 above its centre and the ball's radius is 0.2, so the ball rests 0.7
    // above y.
    EXPECT_NEAR(ball->transform()->Position().y, y + 0.5f + 0.2f, 0.03f);
}

TEST_F(RigidbodyTest, WorldsOfTwoScenesAreSeparate) {
    Rigidbody2D* here = DynamicBox("Box", {0, 5});
    Scene other;
    GameObject* there = other.CreateGameObject("Box");
    there->transform()->SetPosition({0, 5, 0});
    there->AddComponent<Rigidbody2D>();
    there->AddComponent<BoxCollider2D>();
    EXPECT_NE(&PhysicsWorld::For(scene), &PhysicsWorld::For(other));
    // Steps the fixture's scene only, so the box in the other scene has to stay at 5.
    Steps(10);
    EXPECT_LT(here->transform()->Position().y, 5.0f);
    EXPECT_FLOAT_EQ(there->transform()->Position().y, 5.0f);
    // Makes the fixture's scene active again before the local one is destroyed at the end of the
    // test.
    Scene::SetActive(&scene);
}

// A scene built in the memory of a destroyed one (as the allocator likes to do) is a new
// scene to the physics: the old world is not found for it, and its own world is stepped.
TEST_F(RigidbodyTest, ASceneBuiltWhereADestroyedOneLivedGetsAFreshWorld) {
    // Raw storage with the size and alignment of a scene, so both scenes are certain to have the
    // same address.
    alignas(Scene) std::byte storage[sizeof(Scene)];
    Scene* first = new (storage) Scene;
    GameObject* old = first->CreateGameObject("Old");
    old->AddComponent<Rigidbody2D>();
    old->AddComponent<BoxCollider2D>();
    ASSERT_NE(PhysicsWorld::Find(*first), nullptr);
    ASSERT_EQ(PhysicsWorld::Find(*first)->BodyCount(), 1);
    // Copied now, because the scene cannot be asked once it is destroyed.
    const SceneId firstId = first->Id();
    first->~Scene();
    EXPECT_EQ(Scene::FromId(firstId), nullptr);

    Scene* second = new (storage) Scene;
    EXPECT_NE(second->Id(), firstId);
    // The address is the same as before, so a lookup by address alone would return the old world
    // here. None may exist until a component needs one.
    EXPECT_EQ(PhysicsWorld::Find(*second), nullptr) << "the destroyed scene's world is not the new scene's";
    GameObject* box = second->CreateGameObject("Box");
    box->transform()->SetPosition({0, 5, 0});
    box->AddComponent<Rigidbody2D>();
    box->AddComponent<BoxCollider2D>();
    PhysicsWorld* world = PhysicsWorld::Find(*second);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world, &PhysicsWorld::For(*second));
    EXPECT_EQ(world->BodyCount(), 1);
    // The fixture's helper steps its own scene, so this one is stepped directly.
    for (int i = 0; i < 10; ++i) second->Step(kStep);
    EXPECT_LT(box->transform()->Position().y, 5.0f) << "the new scene steps its own world";
    // Placement new has no automatic counterpart: the byte array going out of scope would not run
    // the destructor.
    second->~Scene();
    Scene::SetActive(&scene);
}

}  // namespace
}  // namespace PhysicsTests

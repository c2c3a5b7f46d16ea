// Bodies and fixtures whose numbers the physics cannot hold (infinities, NaN, places far
// beyond any level): Box2D would end the process on its assertions. Each is refused at
// creation with one error line, nothing of it enters the world, and the rest of the
// world steps on as before.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "PhysicsTestSupport.h"
#include "support/ErrorLines.h"

namespace PhysicsTests {
namespace {

// Each parameterised case puts one unusable number on an inactive object and then activates it, so
// the physics meets the bad value at the moment of creation. A healthy falling box shares the
// scene and shows that the world still steps. The error text of a case also tells the shared test
// body whether the whole body or just its fixture is refused. The two tests at the end cover
// colliders that fail on their own: one with no rigidbody at all, and one that turns bad after it
// was already simulated.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct BadBody {
    const char* name;
    // Runs while the object is inactive, with both its components already added, so it may reach
    // for either of them.
    std::function<void(GameObject&)> spoil;  // on the object before its body is made
    // The full text of the expected line. Its first word also decides which body count the test
    // expects.
    const char* error;
};

class OutOfRangeBodyTest : public PhysicsTest, public ::testing::WithParamInterface<BadBody> {};

TEST_P(OutOfRangeBodyTest, IsRefusedAndTheWorldStepsOn) {
    const BadBody& c = GetParam();
    Rigidbody2D* good = DynamicBox("Good", {0, 5});
    const int bodies = World().BodyCount();
    GameObject* bad = Make("Bad", {0, 0});
    // Inactive before any component is added, so no body exists until the value has been spoiled.
    bad->SetActive(false);
    bad->AddComponent<Rigidbody2D>();
    auto* box = bad->AddComponent<BoxCollider2D>();
    c.spoil(*bad);
    {
        // The scope covers the activation alone, which ties the expected error to that one call.
        TestSupport::ExpectedErrors refused{c.error};
        bad->SetActive(true);
    }
    EXPECT_FALSE(box->IsInSimulation()) << "no fixture of the refused body";
    // A refused body leaves the count unchanged. With an infinite box the body itself is sound, so
    // it joins the world without a fixture and the count grows by one.
    const bool bodyRefused = std::string(c.error).starts_with("Rigidbody2D");
    EXPECT_EQ(World().BodyCount(), bodyRefused ? bodies : bodies + 1) << "the refused body is not in the world";
    Steps(10);
    EXPECT_LT(good->transform()->Position().y, 5.0f) << "the other body still falls";
    EXPECT_TRUE(std::isfinite(good->transform()->Position().y));
}

constexpr const char* kBodyRefused =
    "Rigidbody2D on 'Bad': a position, angle, velocity or drag that is not finite or out of range; the body is not created";

// 1e30 and -2e6 are finite, so these cases need a range check and not just a test for infinity or
// NaN. The last lambda names the tests, and googletest requires such names to be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Bodies, OutOfRangeBodyTest,
    ::testing::Values(
        BadBody{"InfinitePosition", [](GameObject& g) { g.transform()->SetPosition(Vector2{kInf, 0}); }, kBodyRefused},
        BadBody{"NaNPosition", [](GameObject& g) { g.transform()->SetPosition(Vector2{0, kNaN}); }, kBodyRefused},
        BadBody{"FarAway", [](GameObject& g) { g.transform()->SetPosition(Vector2{1e30f, 0}); }, kBodyRefused},
        BadBody{"JustBeyondTheRange", [](GameObject& g) { g.transform()->SetPosition(Vector2{0, -2e6f}); }, kBodyRefused},
        BadBody{"NaNAngle", [](GameObject& g) { g.transform()->SetLocalEulerAngles({0, 0, kNaN}); }, kBodyRefused},
        BadBody{"InfiniteVelocity", [](GameObject& g) { g.GetComponent<Rigidbody2D>()->SetVelocity({kInf, 0}); },
                kBodyRefused},
        BadBody{"InfiniteBoxOnAGoodBody", [](GameObject& g) { g.GetComponent<BoxCollider2D>()->SetSize({kInf, 1}); },
                "BoxCollider2D on 'Bad': 1 piece(s) with a point or size that is not finite or out of range were not created"}),
    [](const auto& info) { return std::string(info.param.name); });

using OutOfRangeColliderTest = PhysicsTest;

TEST_F(OutOfRangeColliderTest, StaticColliderFarAwayIsNotCreated) {
    Rigidbody2D* good = DynamicBox("Good", {0, 5});
    const int bodies = World().BodyCount();
    // The wall has no rigidbody and is already active, so the refusal comes from AddComponent
    // itself.
    GameObject* wall = Make("Wall", {1e30f, 0});
    BoxCollider2D* box = nullptr;
    {
        TestSupport::ExpectedErrors refused{
            "BoxCollider2D on 'Wall': a position or angle that is not finite or out of range; the collider is not created"};
        box = wall->AddComponent<BoxCollider2D>();
    }
    EXPECT_FALSE(box->IsInSimulation());
    EXPECT_EQ(World().BodyCount(), bodies) << "no static body of its own either";
    Steps(5);
    EXPECT_LT(good->transform()->Position().y, 5.0f);
}

TEST_F(OutOfRangeColliderTest, CircleOfInfiniteRadiusIsNotCreated) {
    GameObject* ball = Make("Ball", {0, 0});
    ball->AddComponent<Rigidbody2D>();
    auto* circle = ball->AddComponent<CircleCollider2D>();
    // The circle is simulated at first, so the later check shows that the radius change took it
    // out.
    ASSERT_TRUE(circle->IsInSimulation());
    {
        TestSupport::ExpectedErrors refused{
            "CircleCollider2D on 'Ball': 1 piece(s) with a point or size that is not finite or out of range were not created"};
        circle->SetRadius(kInf);
    }
    EXPECT_FALSE(circle->IsInSimulation());
    // The ball's body is now without a fixture, and the world must still be able to step it.
    Steps(5);
}

}  // namespace
}  // namespace PhysicsTests

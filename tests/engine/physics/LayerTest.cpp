// Layer names, masks and the collision matrix, also changed while bodies touch.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/Template.h"

namespace PhysicsTests {
namespace {

using LayerTest = PhysicsTest;

// The tests write the static layer tables of LayerMask and Physics2D and check them twice over:
// directly through their getters, then through bodies that touch or pass each other. The fixture
// saves the names and collision masks of all 32 layers before a test and puts them back
// afterwards, so naming layer 8 or ignoring the pair 8 and 9 does not leak into the next test. The
// simulated cases put the ground on layer 8 and a ball on layer 9, step the scene, and read the
// outcome from the ball's height or its contact log.
TEST_F(LayerTest, BuiltInAndGameLayerNames) {
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Gas"));
    struct Case {
        const char* name;
        int layer;
    } cases[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                 {"UI", 5},      {"Gas", 8},           {"gas", -1},            {"", -1}, {"Nothing", -1}};
    // Lookup is case-sensitive: "gas" finds nothing although "Gas" is layer 8. An unknown name
    // gives -1 instead of failing.
    for (const auto& c : cases) EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    EXPECT_EQ(LayerMask::LayerToName(8), "Gas");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Beyond"));
    // Each name sets the bit of its layer: Default is bit 0 and UI is bit 5, so the mask is 1 + 32
    // = 33.
    EXPECT_EQ(LayerMask::GetMask("Default", "UI"), 1 | (1 << 5));
    // A name that matches no layer adds no bit. Its -1 must not be used as a shift count, so only
    // 256 from layer 8 remains.
    EXPECT_EQ(LayerMask::GetMask("Gas", "Nothing"), 1 << 8);
    EXPECT_EQ(LayerMask::GetMask(), 0);
    EXPECT_TRUE(LayerMask(LayerMask::GetMask("Gas")).Contains(8));
    EXPECT_FALSE(LayerMask(LayerMask::GetMask("Gas")).Contains(0));
}

TEST_F(LayerTest, MatrixIsSymmetric) {
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 9));
    Physics2D::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 8));
    // The row of layer 8 has lost bit 9, value 512, the same fact as the pair check in mask form.
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(8) & (1 << 9), 0);
    // The pair is restored with its layers swapped, so clearing it must also undo the entry
    // written as (8, 9).
    Physics2D::IgnoreLayerCollision(9, 8, false);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 9));
}

TEST_F(LayerTest, IgnoredPairPassesThroughUntilALayerChanges) {
    Physics2D::IgnoreLayerCollision(8, 9);
    BoxCollider2D* ground = StaticBox("Ground", {0, 0}, {10, 1});
    ground->gameObject()->SetLayer(8);
    Rigidbody2D* ball = DynamicCircle("Ball", {0, 3}, 0.2f);
    ball->gameObject()->SetLayer(9);
    auto* log = ball->gameObject()->AddComponent<ContactLog>();
    // 40 steps are 0.8 s, a free fall of about 3.2 units from y = 3.
    Steps(40);  // long enough to have reached the ground
    EXPECT_LT(ball->transform()->Position().y, 0.0f);
    EXPECT_TRUE(log->log->empty());

    // Back above, now on a layer that collides: it lands.
    ball->transform()->SetPosition({0, 3, 0});
    // A teleport keeps the body's speed, so the speed gained in the first fall has to be cleared
    // by hand.
    ball->SetVelocity({0, 0});
    ball->gameObject()->SetLayer(0);
    Steps(100);
    // The ground's top is at 0.5 and the ball's radius is 0.2, so it rests at 0.7.
    EXPECT_NEAR(ball->transform()->Position().y, 0.7f, 0.03f);
    EXPECT_EQ(*log->log, (std::vector<std::string>{"CollisionEnter Ground"}));

    // Moved to the ignored layer while resting: it drops through, with an exit.
    ball->gameObject()->SetLayer(9);
    Steps(40);
    EXPECT_LT(ball->transform()->Position().y, 0.0f);
    EXPECT_EQ(*log->log, (std::vector<std::string>{"CollisionEnter Ground", "CollisionExit Ground"}));
}

TEST_F(LayerTest, MatrixChangeTakesEffectOnRestingBodies) {
    BoxCollider2D* ground = StaticBox("Ground", {0, 0}, {10, 1});
    ground->gameObject()->SetLayer(8);
    Rigidbody2D* ball = DynamicCircle("Ball", {0, 0.71f}, 0.2f);
    ball->gameObject()->SetLayer(9);
    Steps(150);
    // The test means something only if the ball sleeps: a sleeping body is not moved by gravity,
    // so the matrix change itself has to wake it.
    ASSERT_TRUE(ball->IsSleeping());
    Physics2D::IgnoreLayerCollision(8, 9);
    Steps(40);
    EXPECT_LT(ball->transform()->Position().y, 0.0f);
}

TEST_F(LayerTest, TemplatesNameLayers) {
    // The template holds only the text "Gas", so the name must be registered before the object is
    // built.
    LayerMask::SetLayerName(8, "Gas");
    auto tpl = Template::FromText("Test/GasDrop", R"({"name": "Drop", "layer": "Gas"})");
    ASSERT_TRUE(tpl);
    GameObject* go = tpl->Instantiate();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->Layer(), 8);
}

}  // namespace
}  // namespace PhysicsTests

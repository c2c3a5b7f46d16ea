// Ray casts and overlap queries.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/PolygonCollider2D.h"

namespace PhysicsTests {
namespace {

// Most queries here run against one fixed row of three boxes that differ in trigger flag and
// layer, so each filter removes a known box from the result. Row builds them and must be called
// first in a test that uses the row, since the three pointers are null until then. Names turns a
// list of hits into collider names in the same order, which lets one comparison check the
// selection, the order and the absence of duplicates. Tests with other needs build their own
// collider instead: a concave polygon, or a moving circle.
class QueryTest : public PhysicsTest {
protected:
    // Unit boxes centred on x = 2 (solid), 5 (trigger), 8 (solid, layer 8) along y = 0.
    void Row() {
        // With half a unit to each side, the boxes span x from 1.5 to 2.5, 4.5 to 5.5 and 7.5 to
        // 8.5. The distances expected further down follow from these faces.
        first = StaticBox("first", {2, 0}, {1, 1});
        trigger = StaticBox("zone", {5, 0}, {1, 1}, true);
        last = StaticBox("last", {8, 0}, {1, 1});
        last->gameObject()->SetLayer(8);
    }
    static std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
        std::vector<std::string> names;
        // Reads the name through the hit's collider, so the colliders must still exist when this
        // is called.
        for (const auto& h : hits) names.push_back(h.collider->Name());
        return names;
    }
    BoxCollider2D* first = nullptr;
    BoxCollider2D* trigger = nullptr;
    BoxCollider2D* last = nullptr;
};

TEST_F(QueryTest, RaycastAllIsNearestFirstAndIncludesTriggers) {
    Row();
    // Made in another order than they lie: the result is sorted by distance.
    const auto hits = Physics2D::RaycastAll({0, 0}, {1, 0}, 10);
    // Stops here on a mismatch, because the loop below indexes an array of exactly three distances
    // by hit.
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"first", "zone", "last"}));
    const float expected[] = {1.5f, 4.5f, 7.5f};
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_NEAR(hits[i].distance, expected[i], 1e-4f);
        // The fraction is the distance divided by the cast length of 10, so 1.5 becomes 0.15.
        EXPECT_NEAR(hits[i].fraction, expected[i] / 10.0f, 1e-5f);
        EXPECT_NEAR(hits[i].point.x, expected[i], 1e-4f);
        EXPECT_NEAR(hits[i].point.y, 0.0f, 1e-5f);
        EXPECT_NEAR(hits[i].normal.x, -1.0f, 1e-5f);
    }
    // A collider with no rigidbody reports none, and the transform then is the collider's own.
    EXPECT_EQ(hits[0].rigidbody(), nullptr);
    EXPECT_EQ(hits[0].transform(), first->transform());
}

TEST_F(QueryTest, CastLengthDirectionAndMasksLimitTheHits) {
    Row();
    struct Case {
        const char* name;
        Vector2 origin, direction;
        float distance;
        int mask;
        std::vector<std::string> expected;
    };
    // The direction is normalised: {5, 0} with length 4 reaches x = 4 and finds only the first
    // box, where an unnormalised one would reach x = 20. A zero direction finds nothing. Casting
    // backwards reverses the order, since distance counts from the origin of the ray.
    const Case cases[] = {
        {"short", {0, 0}, {1, 0}, 4, Physics2D::DefaultRaycastLayers, {"first"}},
        {"unscaled direction", {0, 0}, {5, 0}, 4, Physics2D::DefaultRaycastLayers, {"first"}},
        {"backwards", {10, 0}, {-1, 0}, 10, Physics2D::DefaultRaycastLayers, {"last", "zone", "first"}},
        {"without layer 8", {0, 0}, {1, 0}, 10, ~(1 << 8), {"first", "zone"}},
        {"only layer 8", {0, 0}, {1, 0}, 10, 1 << 8, {"last"}},
        {"unlimited", {0, 0}, {1, 0}, std::numeric_limits<float>::infinity(), Physics2D::AllLayers, {"first", "zone", "last"}},
        {"missing everything", {0, 2}, {1, 0}, 10, Physics2D::AllLayers, {}},
        {"no direction", {0, 0}, {0, 0}, 10, Physics2D::AllLayers, {}},
        {"starting inside", {2, 0}, {1, 0}, 10, Physics2D::AllLayers, {"first", "zone", "last"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(Physics2D::RaycastAll(c.origin, c.direction, c.distance, c.mask)), c.expected) << c.name;
    }
}

TEST_F(QueryTest, IgnoreRaycastLayerIsLeftOutByDefault) {
    Row();
    first->gameObject()->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
    // A length of 6 ends before the last box at 7.5, so only the layer of the first box decides
    // between the two results.
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 6)), (std::vector<std::string>{"zone"}));
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 6, Physics2D::AllLayers)), (std::vector<std::string>{"first", "zone"}));
}

TEST_F(QueryTest, TriggersCanBeLeftOut) {
    Row();
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 10)), (std::vector<std::string>{"first", "last"}));
    // The setting applies to overlap queries as well as to casts.
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), nullptr);
}

TEST_F(QueryTest, StartingInsideHitsAtDistanceZeroUnlessTurnedOff) {
    Row();
    const auto hits = Physics2D::RaycastAll({2, 0}, {1, 0}, 10);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].collider.Get(), first);
    EXPECT_FLOAT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector2(2, 0));
    // There is no surface at the start point, so the normal is the reversed ray direction.
    EXPECT_EQ(hits[0].normal, Vector2(-1, 0));
    Physics2D::SetQueriesStartInColliders(false);
    // Only the collider around the origin is skipped; those further along are still hit.
    EXPECT_EQ(Names(Physics2D::RaycastAll({2, 0}, {1, 0}, 10)), (std::vector<std::string>{"zone", "last"}));
}

TEST_F(QueryTest, RaycastGivesTheFirstHitOrNothing) {
    Row();
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.Get(), first);
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {1, 0}, 10));
    // A hit's collider reads empty once the collider is gone.
    scene.DestroyImmediate(first->gameObject());
    // The hit was taken before the object was destroyed, so it must notice the loss by itself.
    EXPECT_FALSE(hit);
    // No step runs after the destruction, so the box must already have left the world that the
    // query searches.
    EXPECT_EQ(Names(Physics2D::LinecastAll({0, 0}, {10, 0})), (std::vector<std::string>{"zone", "last"}));
}

TEST_F(QueryTest, ConcaveColliderIsHitOnceAtItsNearestPiece) {
    // An L: the ray along y = 0.5 crosses two of its triangles.
    GameObject* go = Make("L", {0, 0});
    auto* poly = go->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
    // With a single piece the one-hit check below would prove nothing.
    ASSERT_GT(poly->ShapeCount(), 1);
    const auto hits = Physics2D::RaycastAll({-1, 0.5f}, {1, 0}, 10);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 1.0f, 1e-4f);
    // The notch of the L is empty.
    EXPECT_FALSE(poly->OverlapPoint({2, 2}));
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 2.5f}));
    EXPECT_TRUE(poly->OverlapPoint({2.5f, 0.5f}));
}

TEST_F(QueryTest, RayFollowsABodyAfterItMoved) {
    Rigidbody2D* ball = DynamicCircle("Ball", {0, 5}, 0.5f);
    ball->SetGravityScale(0);
    ball->SetVelocity({0, -50});
    // 50 units per second for 5 steps of 0.02 s is exactly the 5 units down to the ray's height.
    Steps(5);  // now at y = 0
    const auto hit = Physics2D::Raycast({-5, 0}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    // The left side of a circle of radius 0.5 at x = 0.
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), ball);
}

TEST_F(QueryTest, OverlapPointAndCircle) {
    Row();
    EXPECT_EQ(Physics2D::OverlapPoint({2.2f, 0.3f}), first);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), trigger);
    EXPECT_EQ(Physics2D::OverlapPoint({3.5f, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({8, 0}, ~(1 << 8)), nullptr);
    // The point 3.5 lies 1 unit from the faces at 2.5 and 4.5, so radius 0.4 touches neither box
    // and 1.2 touches both.
    EXPECT_EQ(Physics2D::OverlapCircleAll({3.5f, 0}, 0.4f), std::vector<Collider2D*>{});
    EXPECT_EQ(Physics2D::OverlapCircleAll({3.5f, 0}, 1.2f), (std::vector<Collider2D*>{first, trigger}));
    // The centre lies outside the box, 0.4 beyond its face at 8.5, so overlapping the shape is
    // enough.
    EXPECT_EQ(Physics2D::OverlapCircle({8.9f, 0}, 0.5f), last);
    EXPECT_EQ(Physics2D::OverlapCircleAll({5, 0}, 10, 1 << 8), (std::vector<Collider2D*>{last}));
}

TEST_F(QueryTest, QueriesInASceneWithoutPhysicsFindNothing) {
    // Row is not called, so the scene has no collider and the queries must cope with an empty
    // result.
    EXPECT_TRUE(Physics2D::RaycastAll({0, 0}, {1, 0}, 10).empty());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 1).empty());
}

}  // namespace
}  // namespace PhysicsTests

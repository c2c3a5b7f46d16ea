// Colliders: which body they join, how transforms between shape and body shape them,
// polygons and edges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsTestSupport.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/PolygonDecomposition.h"

namespace PhysicsTests {
namespace {

using ColliderTest = PhysicsTest;

// The rigidbody sits on an object with no collider of its own, so landing depends on the child's
// box. The ground's top is at 0.5 and the box is 1 high, which puts its centre, and with it the
// parent, at 1.0.
TEST_F(ColliderTest, ColliderOnAChildJoinsTheParentsBody) {
    BoxCollider2D* ground = StaticBox("Ground", {0, 0}, {20, 1});
    GameObject* parent = Make("Line", {0, 5});
    auto* rb = parent->AddComponent<Rigidbody2D>();
    GameObject* child = Make("Collider", {2, 0}, parent->transform());
    auto* box = child->AddComponent<BoxCollider2D>();
    box->SetSize({1, 1});
    EXPECT_EQ(box->AttachedRigidbody(), rb);
    EXPECT_EQ(rb->AttachedColliderCount(), 1);
    EXPECT_EQ(World().BodyCount(), 2);  // the ground's and the line's; no body of the child's own
    Steps(150);
    // The child's box rests on the ground; the parent follows with the same offset.
    EXPECT_NEAR(child->transform()->Position().y, 1.0f, 0.03f);
    EXPECT_NEAR(parent->transform()->Position().y, 1.0f, 0.03f);
    EXPECT_NEAR(child->transform()->Position().x - parent->transform()->Position().x, 2.0f, 1e-3f);
    EXPECT_TRUE(rb->IsTouching(ground));
    EXPECT_TRUE(box->IsTouching(ground));
}

TEST_F(ColliderTest, ChildRotationAndScaleShapeTheBox) {
    GameObject* parent = Make("Body", {0, 0});
    auto* rb = parent->AddComponent<Rigidbody2D>();
    rb->SetIsKinematic(true);
    parent->transform()->SetLocalScale({2, 2, 1});
    GameObject* child = Make("Piece", {1, 0}, parent->transform());  // world (2, 0)
    child->transform()->SetLocalEulerAngles({0, 0, 90});
    auto* box = child->AddComponent<BoxCollider2D>();
    box->SetSize({1, 0.2f});  // turned upright and doubled: 0.4 wide, 2 high in the world
    // The box covers x from 1.8 to 2.2 and y from -1 to 1, and the four points lie just inside or
    // outside those limits. Had the scale been ignored, its half height would be 0.5 and the first
    // point would miss.
    EXPECT_TRUE(box->OverlapPoint({2, 0.95f}));
    EXPECT_TRUE(box->OverlapPoint({2.15f, 0}));
    EXPECT_FALSE(box->OverlapPoint({2.3f, 0}));
    EXPECT_FALSE(box->OverlapPoint({2, 1.1f}));
    // And the shape follows the body when it turns.
    rb->SetRotation(90);
    // A quarter turn about the body's origin carries the box's centre from (2, 0) to (0, 2) and
    // lays it flat: x from -1 to 1, y from 1.8 to 2.2. No step lies in between, so SetRotation
    // must reach the shape by itself.
    EXPECT_TRUE(box->OverlapPoint({0.95f, 2}));
    EXPECT_FALSE(box->OverlapPoint({2, 0.95f}));
}

// A circle cannot be stretched into an ellipse, so the larger factor counts: radius 0.5 times 3 is
// 1.5. The offset is scaled per axis, here by 1 in x, which leaves the centre at (1, 0) and the
// right edge at 2.5.
TEST_F(ColliderTest, CircleGrowsWithTheLargerScale) {
    GameObject* go = Make("Ball", {0, 0});
    go->transform()->SetLocalScale({1, 3, 1});
    auto* circle = go->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.5f);
    circle->SetOffset({1, 0});
    EXPECT_TRUE(circle->OverlapPoint({2.4f, 0}));
    EXPECT_TRUE(circle->OverlapPoint({1, 1.4f}));
    EXPECT_FALSE(circle->OverlapPoint({1, 1.6f}));
}

TEST_F(ColliderTest, StaticColliderFollowsItsTransform) {
    BoxCollider2D* wall = StaticBox("Wall", {0, 0}, {1, 1});
    wall->transform()->SetPosition({5, 0, 0});
    // The new transform is picked up by the step, so it has to come between the move and the
    // queries.
    Steps(1);
    EXPECT_TRUE(wall->OverlapPoint({5, 0}));
    EXPECT_FALSE(wall->OverlapPoint({0, 0}));
    wall->transform()->SetLocalScale({4, 1, 1});
    Steps(1);
    // Scaled by 4 about x = 5, the wall reaches from 3 to 7.
    EXPECT_TRUE(wall->OverlapPoint({6.8f, 0}));
}

// Without a rigidbody the two colliders count as separate static bodies and stay put. Adding one
// to the parent must move both over at once, before the next step, and remove the static bodies,
// which takes the count from 2 to 1.
TEST_F(ColliderTest, RigidbodyAddedLaterTakesTheCollidersBelowIt) {
    GameObject* parent = Make("Line", {0, 5});
    auto* box = Make("Collider", {1, 0}, parent->transform())->AddComponent<BoxCollider2D>();
    auto* own = parent->AddComponent<BoxCollider2D>();
    EXPECT_EQ(World().BodyCount(), 2);  // each on a static body of its own
    Steps(5);
    EXPECT_FLOAT_EQ(parent->transform()->Position().y, 5.0f);
    auto* rb = parent->AddComponent<Rigidbody2D>();
    EXPECT_EQ(rb->AttachedColliderCount(), 2);
    EXPECT_EQ(World().BodyCount(), 1);
    EXPECT_EQ(box->AttachedRigidbody(), rb);
    EXPECT_EQ(own->AttachedRigidbody(), rb);
    Steps(5);
    EXPECT_LT(parent->transform()->Position().y, 5.0f);
    // Compares the shape in the physics world with the transform of the child: both must have
    // fallen together.
    EXPECT_TRUE(box->OverlapPoint(Vector2(box->transform()->Position())));
}

TEST_F(ColliderTest, ReparentedColliderMovesToTheNewBody) {
    Physics2D::SetGravity({0, 0});
    Rigidbody2D* a = DynamicBox("A", {0, 0});
    Rigidbody2D* b = DynamicBox("B", {10, 0});
    auto* piece = Make("Piece", {0, 3}, a->transform())->AddComponent<CircleCollider2D>();
    EXPECT_EQ(piece->AttachedRigidbody(), a);
    // Reparenting keeps the world position, so the piece stays at (0, 3) although its new body is
    // at x = 10. The change of body is made in the step that follows.
    piece->transform()->SetParent(b->transform());
    Steps(1);
    EXPECT_EQ(piece->AttachedRigidbody(), b);
    // A and B each have a box of their own, so A is left with one collider and B now has two.
    EXPECT_EQ(a->AttachedColliderCount(), 1);
    EXPECT_EQ(b->AttachedColliderCount(), 2);
    b->SetVelocity({0, 10});
    Steps(10);
    // Ten steps of 0.02 s at speed 10 raise the body by 2, and the piece goes with it from 3 to 5.
    EXPECT_NEAR(piece->transform()->Position().y, 5.0f, 1e-3f);
    EXPECT_TRUE(piece->OverlapPoint({0, 5}));
}

// A collider belongs to the nearest rigidbody upwards, which here is on its own object, so the
// outer body counts just its own box. The inner object keeps x = 3 while its parent moves by 1, so
// the parent's motion is not added to it.
TEST_F(ColliderTest, NestedBodyKeepsItsOwnColliders) {
    Physics2D::SetGravity({0, 0});
    Rigidbody2D* outer = DynamicBox("Outer", {0, 0});
    GameObject* innerObject = Make("Inner", {3, 0}, outer->transform());
    auto* inner = innerObject->AddComponent<Rigidbody2D>();
    auto* innerBox = innerObject->AddComponent<BoxCollider2D>();
    EXPECT_EQ(innerBox->AttachedRigidbody(), inner);
    EXPECT_EQ(outer->AttachedColliderCount(), 1);
    outer->SetVelocity({1, 0});
    inner->SetVelocity({0, 1});
    Steps(50);
    // Each moves by its own velocity although one object is under the other.
    EXPECT_NEAR(outer->transform()->Position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(innerObject->transform()->Position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(innerObject->transform()->Position().y, 1.0f, 1e-3f);
}

// A shape on its body's own object is checked only when game code changed that object
// (the body's own moves do not count): every way of changing it must still reach the
// shape at the next step, also with the body moving and its object written every step.
TEST_F(ColliderTest, ChangesOfTheShapesFrameReachAMovingBody) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody2D* body, Transform* holder)> change;
    };
    const Case cases[] = {
        {"own scale", [](Rigidbody2D* body, Transform*) { body->transform()->SetLocalScale({3, 3, 1}); }},
        {"own scale, then the body placed in the same frame",
         [](Rigidbody2D* body, Transform*) {
             body->transform()->SetLocalScale({3, 3, 1});
             // The body's own move rewrites the object in the same frame. It must not hide the
             // scale change made just before it.
             body->SetPosition(body->Position() + Vector2{0.5f, 0});
         }},
        {"the parent's scale", [](Rigidbody2D*, Transform* holder) { holder->SetLocalScale({3, 3, 1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics2D::SetGravity({0, 0});
        GameObject* holder = Make("Holder", {0, 0});
        GameObject* ball = Make("Ball", {0, 0}, holder->transform());
        auto* body = ball->AddComponent<Rigidbody2D>();
        auto* circle = ball->AddComponent<CircleCollider2D>();
        circle->SetRadius(0.5f);
        body->SetVelocity({1, 0});
        Steps(5);  // moving: its object is written every step
        c.change(body, holder->transform());
        Steps(1);
        // Read after the step, because the body moves on by 0.02 each time. The distance 1.2 lies
        // outside the old radius of 0.5 and inside the new one of 1.5, so the first check fails if
        // the scale did not arrive.
        const Vector2 at = body->Position();
        EXPECT_TRUE(circle->OverlapPoint(at + Vector2{1.2f, 0}));  // radius 1.5 now
        EXPECT_FALSE(circle->OverlapPoint(at + Vector2{1.7f, 0}));
        // Repeats the check some steps later, to see that the rebuilt shape still travels with the
        // body.
        Steps(5);
        EXPECT_TRUE(circle->OverlapPoint(body->Position() + Vector2{0, 1.2f}));
        // Clears this case's objects, the ball being a child of the holder, so that the next case
        // starts without them.
        scene.DestroyImmediate(holder);
        Steps(1);
    }
}

// A shape whose rigidbody is switched off waits for it while its object is moved, and
// rides on the body again once it is back: later changes of its object still reach it.
TEST_F(ColliderTest, ShapeWaitingForItsSwitchedOffBodyFollowsItAgain) {
    Physics2D::SetGravity({0, 0});
    GameObject* piece = Make("Piece", {0, 0});
    auto* body = piece->AddComponent<Rigidbody2D>();
    auto* circle = piece->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.5f);
    body->SetVelocity({1, 0});
    Steps(2);
    body->SetEnabled(false);
    EXPECT_FALSE(circle->IsInSimulation());
    piece->transform()->SetPosition({5, 5, 0});
    Steps(2);
    EXPECT_FALSE(circle->IsInSimulation());
    body->SetEnabled(true);
    // Asked without a step in between: switching the body on must put the shape back at once, and
    // at the place the object was moved to meanwhile, not where the body was switched off.
    EXPECT_TRUE(circle->OverlapPoint({5, 5}));
    // Ten steps of 0.02 s at speed 1 add 0.2 to x = 5.
    Steps(10);
    const Vector2 at = Vector2(piece->transform()->Position());
    EXPECT_NEAR(at.x, 5.2f, 1e-3f);  // kept its velocity
    EXPECT_TRUE(circle->OverlapPoint(at));
    piece->transform()->SetLocalScale({3, 3, 1});
    Steps(1);
    // Tripled, the radius is 1.5, so a point at 1.2 is inside only if the change reached the shape
    // after the body's return.
    EXPECT_TRUE(circle->OverlapPoint(body->Position() + Vector2{0, 1.2f}));
}

// The way a finished stroke is built: segment colliders under "Line", switched off while
// drawing, then switched on and one rigidbody added.
TEST_F(ColliderTest, DrawnStrokeBecomesOneFallingBody) {
    BoxCollider2D* ground = StaticBox("Ground", {0, -2}, {20, 1});
    GameObject* line = Make("Line", {0, 0});
    std::vector<BoxCollider2D*> segments;
    for (int i = 0; i < 20; ++i) {
        // The line zigzags between y = 0 and 0.05, and each segment ends where the next begins:
        // the first runs from (-2, 0) to (-1.8, 0.05), the second from there to (-1.6, 0). Twenty
        // of them reach x = 2.
        const Vector2 a{-2.0f + 0.2f * static_cast<float>(i), 0.05f * static_cast<float>(i % 2)};
        const Vector2 b{-1.8f + 0.2f * static_cast<float>(i), 0.05f * static_cast<float>((i + 1) % 2)};
        // Each box sits at the middle of its segment, is turned along it and is as long as it,
        // about 0.206. Placing it before SetParent lets the position and angle be given in world
        // terms.
        GameObject* seg = Make("Collider", (a + b) * 0.5f);
        seg->transform()->SetRotation2D(Vector2::SignedAngle({1, 0}, b - a));
        seg->transform()->SetParent(line->transform());
        auto* box = seg->AddComponent<BoxCollider2D>();
        box->SetSize({Vector2::Distance(a, b), 0.04f});
        box->SetEnabled(false);
        segments.push_back(box);
    }
    EXPECT_EQ(World().BodyCount(), 1);  // only the ground: switched-off colliders are not in the world
    for (auto* s : segments) s->SetEnabled(true);
    // Added after the segments are switched on, so it has to gather 20 existing colliders. Their
    // separate static bodies disappear, which leaves the ground's and this one.
    auto* rb = line->AddComponent<Rigidbody2D>();
    rb->SetMass(2);
    rb->SetLinearDrag(1);
    EXPECT_EQ(rb->AttachedColliderCount(), 20);
    EXPECT_EQ(World().BodyCount(), 2);
    // The mass is the one that was set for the whole body; it must not be worked out anew from the
    // pieces.
    EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
    // Time enough to land and settle. The expected height below is the ground's top, plus half a
    // segment's thickness (0.02), plus the height of a segment's middle above the line's origin
    // (0.025), which gives -1.455.
    Steps(200);
    // Landed flat on the ground (top at -1.5), all segments together.
    for (auto* s : segments) EXPECT_NEAR(s->transform()->Position().y, -1.5f + 0.02f + 0.025f, 0.05f);
    EXPECT_TRUE(rb->IsTouching(ground));
}

TEST_F(ColliderTest, TinySegmentsStillMakeAShape) {
    // A drawn line's segment can be a fraction of a pixel; Box2D would otherwise get a sliver.
    Rigidbody2D* line = DynamicBox("Line", {0, 0}, {0.0005f, 0.04f});
    EXPECT_EQ(line->GetComponent<BoxCollider2D>()->ShapeCount(), 1);
    // The box is 0.04 high, so 0.015 lies within its half height of 0.02. The next check makes
    // sure that widening the sliver did not make it large in general.
    EXPECT_TRUE(line->GetComponent<BoxCollider2D>()->OverlapPoint({0, 0.015f}));
    EXPECT_FALSE(line->GetComponent<BoxCollider2D>()->OverlapPoint({0, 0.5f}));
}

TEST_F(ColliderTest, MaterialSetsFrictionAndBounce) {
    StaticBox("Ground", {0, 0}, {10, 1});
    Rigidbody2D* bouncy = DynamicCircle("Bouncy", {-2, 3}, 0.2f);
    Rigidbody2D* dull = DynamicCircle("Dull", {2, 3}, 0.2f);
    bouncy->GetComponent<CircleCollider2D>()->SetSharedMaterial(PhysicsMaterial2D::Make(0.4f, 0.9f));
    // Set on the body here and on the collider above, so both ways of giving a material are
    // covered.
    dull->SetSharedMaterial(PhysicsMaterial2D::Make(0.4f, 0.0f));
    float highestBounce = 0, dullBounce = 0;
    bool bouncyLanded = false, dullLanded = false;
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        // The two landings are recognised differently. The bouncy ball is moving upwards after its
        // impact; the dull one may never do so, and counts as landed when it is within 0.05 of its
        // resting height of 0.7.
        bouncyLanded = bouncyLanded || bouncy->Velocity().y > 0;
        dullLanded = dullLanded || dull->transform()->Position().y < 0.75f;
        // Heights count only after landing, otherwise the start at 3 would be the maximum. Speed
        // is kept to 0.9, so height to 0.81: a fall of 2.3 gives a rebound of about 1.86 and a
        // peak near 2.56, above the 2.0 asked for.
        if (bouncyLanded) highestBounce = std::max(highestBounce, bouncy->transform()->Position().y);
        if (dullLanded) dullBounce = std::max(dullBounce, dull->transform()->Position().y);
    }
    EXPECT_GT(highestBounce, 2.0f);
    EXPECT_LT(dullBounce, 0.8f);
}

TEST_F(ColliderTest, EdgeColliderHoldsBallsFromBothSides) {
    GameObject* go = Make("Edge", {0, 0});
    auto* edge = go->AddComponent<EdgeCollider2D>();
    edge->SetPoints({{-5, 0}, {0, 0}, {5, 0}});
    // Three points make two segments.
    EXPECT_EQ(edge->ShapeCount(), 2);
    Rigidbody2D* above = DynamicCircle("Above", {-2, 2}, 0.2f);
    Rigidbody2D* below = DynamicCircle("Below", {2, -2}, 0.2f);
    // Negative gravity lets this ball rise against the edge from below, so both should come to
    // rest one radius, 0.2, away from the line.
    below->SetGravityScale(-1);
    Steps(150);
    EXPECT_NEAR(above->transform()->Position().y, 0.2f, 0.03f);
    EXPECT_NEAR(below->transform()->Position().y, -0.2f, 0.03f);
}

TEST_F(ColliderTest, PolygonWithManyCornersIsCutIntoPieces) {
    std::vector<Vector2> circle;
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * 2.0f * 3.14159265f / 20.0f;
        circle.push_back({std::cos(a), std::sin(a)});
    }
    auto* poly = Make("Round", {0, 0})->AddComponent<PolygonCollider2D>();
    poly->SetPoints(circle);
    // A fan of 8 corners covers 6 triangles. Twenty corners make 18 triangles, hence three pieces.
    EXPECT_EQ(poly->ShapeCount(), 3);  // fans of at most 8 corners
    EXPECT_TRUE(poly->OverlapPoint({0, 0}));
    EXPECT_TRUE(poly->OverlapPoint({0.9f, 0}));
    EXPECT_FALSE(poly->OverlapPoint({1.1f, 0}));
}

struct OutlineCase {
    const char* name;
    std::vector<Vector2> outline;
    std::size_t pieces;
    float area;
    // Found by GoogleTest when it prints a parameter; without it a failure would show the struct
    // as raw bytes.
    friend void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }
};

class DecompositionTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(DecompositionTest, PiecesAreConvexSmallAndCoverTheOutline) {
    const OutlineCase& c = GetParam();
    const auto pieces = PolygonDecomposition::Decompose(c.outline, 8);
    EXPECT_EQ(pieces.size(), c.pieces);
    // Adds up the areas of the pieces. If they left a gap or overlapped, the sum would differ from
    // the outline's area. An outline that gives no pieces skips the loop and must have area 0.
    float total = 0;
    for (const auto& piece : pieces) {
        EXPECT_LE(piece.size(), 8u);
        EXPECT_GE(piece.size(), 3u);
        EXPECT_TRUE(PolygonDecomposition::IsConvex(piece));
        EXPECT_GT(PolygonDecomposition::SignedDoubleArea(piece), 0.0f);  // counter-clockwise
        total += PolygonDecomposition::SignedDoubleArea(piece) * 0.5f;
    }
    EXPECT_NEAR(total, c.area, 1e-4f);
}

// Corners on the unit circle, counter-clockwise from (1, 0). The angles are worked out in double
// and rounded once at the end.
std::vector<Vector2> RegularPolygon(int n) {
    std::vector<Vector2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) * 2.0 * 3.14159265358979 / n;
        pts.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
    }
    return pts;
}
// Splits the polygon into n triangles from the centre, each with area half the sine of 2π/n. For n
// = 8 that is 4 times 0.7071, or about 2.83.
float RegularArea(int n) { return 0.5f * static_cast<float>(n) * std::sin(2.0f * 3.14159265f / static_cast<float>(n)); }

// The convex outlines are cut into fans: ten corners make 8 triangles, so two pieces. The concave
// ones come out as single triangles, corners minus two: 4 for the L, 6 for the cup. Repeated and
// collinear corners are dropped first, and outlines without area give nothing.
INSTANTIATE_TEST_SUITE_P(
    Outlines, DecompositionTest,
    ::testing::Values(OutlineCase{"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1.0f},
                      OutlineCase{"ClockwiseSquare", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, 1.0f},
                      OutlineCase{"CollinearAndRepeatedCorners", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1, 1.0f},
                      OutlineCase{"Decagon", RegularPolygon(10), 2, RegularArea(10)},
                      OutlineCase{"Octagon", RegularPolygon(8), 1, RegularArea(8)},
                      OutlineCase{"LShape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 4, 5.0f},
                      OutlineCase{"Cup", {{0, 0}, {4, 0}, {4, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 6, 8.0f},
                      OutlineCase{"Line", {{0, 0}, {1, 1}, {2, 2}}, 0, 0.0f},
                      OutlineCase{"TwoPoints", {{0, 0}, {1, 0}}, 0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvexHullTest, WeldsNearCornersAndDropsInnerOnes) {
    // The last point is 0.0001 from (1, 1), within the welding distance of 0.005, and the middle
    // one lies inside the square. Four corners remain, with a doubled area of 2.
    const auto hull = PolygonDecomposition::ConvexHull({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}, {1.0001f, 1}}, 0.005f);
    ASSERT_EQ(hull.size(), 4u);
    EXPECT_NEAR(PolygonDecomposition::SignedDoubleArea(hull), 2.0f, 1e-3f);
    // These three points are closer together than the welding distance, so too few corners are
    // left and the hull is empty.
    EXPECT_TRUE(PolygonDecomposition::ConvexHull({{0, 0}, {0.001f, 0}, {0, 0.001f}}, 0.005f).empty());
}

}  // namespace
}  // namespace PhysicsTests

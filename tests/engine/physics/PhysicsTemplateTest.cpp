// The physics components read every field from templates, and refuse unknown ones.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/Template.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "support/ErrorLines.h"

namespace PhysicsTests {
namespace {

using PhysicsTemplateTest = PhysicsTest;

// A template is parsed from JSON text, instantiated, and then read back through the getters of the
// live components, so a field that the loader drops shows up as a wrong value. The first test
// builds a body on the root with its colliders on child objects, which also checks that colliders
// attach to a rigidbody further up the hierarchy. The second feeds in documents with a single
// mistake each and expects the instantiation to fail without leaving an object or a body behind.
TEST_F(PhysicsTemplateTest, CupTemplateBuildsBodyAndColliders) {
    auto tpl = Template::FromText("Test/Cup", R"({
        "name": "Cup",
        "components": [
            {"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 3, "useAutoMass": false, "linearDrag": 1,
             "angularDrag": 0.5, "gravityScale": 0.3, "freezeRotation": true, "simulated": true,
             "sleepingAllowed": false, "collisionDetection": "Continuous",
             "sharedMaterial": {"name": "Glass", "friction": 0.1, "bounciness": 0.2},
             "velocity": [0, 0], "angularVelocity": 0}
        ],
        "children": [
            {"name": "area", "components": [
                {"type": "BoxCollider2D", "isTrigger": true, "size": [2, 1], "offset": [0, 0.5], "density": 2}]},
            {"name": "top", "components": [
                {"type": "EdgeCollider2D", "points": [[-1, 1], [1, 1]], "edgeRadius": 0.05,
                 "sharedMaterial": {"friction": 0.9}}]},
            {"name": "Wall", "components": [
                {"type": "PolygonCollider2D", "points": [[-1, 0], [-0.9, 0], [-0.9, 1], [-1, 1]]},
                {"type": "CircleCollider2D", "radius": 0.25, "offset": [1, 0], "enabled": false}]}
        ]
    })");
    ASSERT_TRUE(tpl);
    GameObject* cup = tpl->Instantiate();
    ASSERT_NE(cup, nullptr);
    auto* rb = cup->GetComponent<Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->BodyType(), RigidbodyType2D::Kinematic);
    // The mass is explicit because useAutoMass is false, so the density of 2 on the area box must
    // not change it.
    EXPECT_FLOAT_EQ(rb->Mass(), 3.0f);
    EXPECT_FLOAT_EQ(rb->LinearDrag(), 1.0f);
    EXPECT_FLOAT_EQ(rb->AngularDrag(), 0.5f);
    EXPECT_FLOAT_EQ(rb->GravityScale(), 0.3f);
    EXPECT_TRUE(rb->FreezeRotation());
    EXPECT_FALSE(rb->SleepingAllowed());
    EXPECT_EQ(rb->CollisionDetection(), CollisionDetectionMode2D::Continuous);
    ASSERT_TRUE(rb->SharedMaterial());
    EXPECT_EQ(rb->SharedMaterial()->name, "Glass");
    EXPECT_FLOAT_EQ(rb->SharedMaterial()->bounciness, 0.2f);
    // The box, the edge and the polygon count, each from its own child object.
    EXPECT_EQ(rb->AttachedColliderCount(), 3);  // the circle is switched off

    auto* area = cup->transform()->Find("area")->gameObject()->GetComponent<BoxCollider2D>();
    EXPECT_TRUE(area->IsTrigger());
    EXPECT_EQ(area->Size(), Vector2(2, 1));
    EXPECT_EQ(area->Offset(), Vector2(0, 0.5f));
    EXPECT_FLOAT_EQ(area->Density(), 2.0f);
    // Size 2 by 1 with offset 0.5 covers y from 0 to 1. Without the offset the box would end at y
    // = 0.5 and miss this point, so the check shows that the offset reached the shape.
    EXPECT_TRUE(area->OverlapPoint({0.9f, 0.9f}));
    auto* top = cup->transform()->Find("top")->gameObject()->GetComponent<EdgeCollider2D>();
    EXPECT_EQ(top->Points().size(), 2u);
    EXPECT_FLOAT_EQ(top->EdgeRadius(), 0.05f);
    EXPECT_FLOAT_EQ(top->SharedMaterial()->friction, 0.9f);
    // The material in the template gives only a friction, and the bounciness left out reads as 0.
    EXPECT_FLOAT_EQ(top->SharedMaterial()->bounciness, 0.0f);
    auto* wall = cup->transform()->Find("Wall")->gameObject();
    EXPECT_EQ(wall->GetComponent<PolygonCollider2D>()->Points().size(), 4u);
    EXPECT_FALSE(wall->GetComponent<CircleCollider2D>()->IsInSimulation());
    // A disabled collider still has its fields loaded, though it has no part in the simulation.
    EXPECT_FLOAT_EQ(wall->GetComponent<CircleCollider2D>()->Radius(), 0.25f);
}

TEST_F(PhysicsTemplateTest, BadFieldsFailTheTemplate) {
    TestSupport::LogCatcher log;
    // The mistakes are of three kinds: a value outside an enumeration, a key the component or
    // material does not know, such as "gravity" or "point", and a value of the wrong type, such as
    // a number for a size.
    const char* documents[] = {
        R"({"components": [{"type": "Rigidbody2D", "bodyType": "Floating"}]})",
        R"({"components": [{"type": "Rigidbody2D", "gravity": 1}]})",
        R"({"components": [{"type": "Rigidbody2D", "collisionDetection": "Sometimes"}]})",
        R"({"components": [{"type": "BoxCollider2D", "size": 3}]})",
        R"({"components": [{"type": "CircleCollider2D", "radius": 1, "sharedMaterial": {"grip": 1}}]})",
        R"({"components": [{"type": "CircleCollider2D", "sharedMaterial": 0.5}]})",
        R"({"components": [{"type": "EdgeCollider2D", "point": [[0, 0], [1, 0]]}]})",
    };
    for (const char* text : documents) {
        // A new scope for each document, so every one of them has to report its own error.
        TestSupport::ExpectedErrors failed{"Template load failed: Test/Bad: GameObject: "};
        auto tpl = Template::FromText("Test/Bad", text);
        // The text is valid JSON, so loading succeeds. The component fields are refused only when
        // the template is instantiated.
        ASSERT_TRUE(tpl);
        EXPECT_EQ(tpl->Instantiate(), nullptr) << text;
    }
    // The failed builds must be undone completely: the object begun for each document may not stay
    // in the scene.
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(World().BodyCount(), 0);
}

}  // namespace
}  // namespace PhysicsTests

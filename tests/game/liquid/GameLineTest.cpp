// The drawn line: points, ink, one collider per segment, the body it becomes, and the
// hint stroke's thick trigger colliders.
#include "game/liquid/GameLine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "LiquidFixture.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/liquid/DrawLineManager.h"

namespace {

using namespace Game;
using Engine::Vector2;

// The recorder belongs to the fixture, so it exists before a test creates its line and can catch
// events from the first point onwards.
class GameLineTest : public LiquidTests::LiquidFixture {
protected:
    GameLine* NewLine() { return GameLine::Create(nullptr, Engine::Color::Black()); }
    LiquidTests::EventRecorder recorder;
};

// Two objects are involved: the GameLine component sits on the parent, while the renderer, the
// colliders and later the body belong to the child.
TEST_F(GameLineTest, CreateBuildsTheParentTheLineAndAnEmptyRenderer) {
    GameLine* line = NewLine();
    EXPECT_EQ(line->gameObject()->Name(), "LineParent");
    ASSERT_NE(line->LineObject(), nullptr);
    EXPECT_EQ(line->LineObject()->Name(), "Line");
    EXPECT_EQ(line->LineObject()->transform()->Parent(), line->transform());
    Engine::LineRenderer* renderer = line->Renderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->PositionCount(), 0);
    // Points are kept in the line object's own space, which lets the picture follow the body once
    // it falls.
    EXPECT_FALSE(renderer->useWorldSpace);
    EXPECT_FLOAT_EQ(renderer->startWidth, 0.04f);
    EXPECT_FLOAT_EQ(renderer->endWidth, 0.04f);
    EXPECT_EQ(renderer->textureMode, Engine::LineTextureMode::RepeatPerSegment);
    EXPECT_EQ(renderer->startColor, Engine::Color::Black());
    EXPECT_FLOAT_EQ(line->LineLength(), 0);
}

// The points form a 3-4-5 triangle: length 5, so 50 ink, with the box centred at (1.5, 2) and
// turned by atan2(4, 3), about 53.13 degrees.
TEST_F(GameLineTest, ASegmentCostsTenTimesItsLengthAndGetsOneBoxAlongIt) {
    GameLine* line = NewLine();
    EXPECT_TRUE(line->OnDrawing({0, 0}, false));
    EXPECT_EQ(line->GetColliderCount(), 0) << "one point has no segment";
    EXPECT_EQ(recorder.Count(EventNameList::Event_OnDrawingLine), 0) << "the first point costs nothing";
    EXPECT_TRUE(line->OnDrawing({3, 4}, false));

    EXPECT_FLOAT_EQ(line->LineLength(), 50);
    ASSERT_EQ(line->GetColliderCount(), 1);
    ASSERT_EQ(line->Colliders().size(), 1u);
    Engine::BoxCollider2D* box = line->Colliders()[0].Get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->gameObject()->Name(), "Collider");
    EXPECT_EQ(box->gameObject()->Tag(), "LineCollider");
    EXPECT_EQ(box->transform()->Parent(), line->LineObject()->transform());
    EXPECT_FLOAT_EQ(box->Size().x, 5);
    // The box is as thick as the drawn line is wide.
    EXPECT_FLOAT_EQ(box->Size().y, 0.04f);
    EXPECT_NEAR(box->transform()->Position().x, 1.5f, 1e-5f);
    EXPECT_NEAR(box->transform()->Position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(box->transform()->Rotation2D(), 53.13f, 0.01f);
    EXPECT_FALSE(box->Enabled()) << "a player stroke's colliders wait until it is finished";

    const auto drawn = recorder.Of(EventNameList::Event_OnDrawingLine);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].data.Get<float>(), 50);
    EXPECT_EQ(line->Renderer()->PositionCount(), 2);
    EXPECT_EQ(line->Renderer()->GetPosition(1), Engine::Vector3(3, 4, 0));
}

// The whole stroke is searched, not just its last point. A refused point leaves no trace: no
// collider, no event and no ink, so the length stays at 10 for the one segment of length 1.
TEST_F(GameLineTest, APointAlreadyInTheStrokeIsRefused) {
    GameLine* line = NewLine();
    EXPECT_TRUE(line->OnDrawing({0, 0}, false));
    EXPECT_TRUE(line->OnDrawing({1, 0}, false));
    EXPECT_FALSE(line->OnDrawing({1, 0}, false)) << "the same point twice in a row";
    EXPECT_FALSE(line->OnDrawing({0, 0}, false)) << "a point met earlier in the stroke";
    EXPECT_EQ(line->Points().size(), 2u);
    EXPECT_EQ(line->GetColliderCount(), 1);
    EXPECT_EQ(recorder.Count(EventNameList::Event_OnDrawingLine), 1);
    EXPECT_FLOAT_EQ(line->LineLength(), 10);
}

TEST_F(GameLineTest, InkGrowsByExactlyWhatIsPublished) {
    GameLine* line = NewLine();
    // Four points give three segments of uneven length, costing about 3.16, 7.81 and 6.32, or
    // 17.30 together. Round lengths would hide a total that was rounded differently from the
    // published amounts.
    for (Vector2 p : {Vector2(0, 0), Vector2(0.3f, 0.1f), Vector2(0.9f, -0.4f), Vector2(1.1f, 0.2f)}) line->OnDrawing(p, false);
    float published = 0;
    for (const auto& e : recorder.Of(EventNameList::Event_OnDrawingLine)) published += e.data.Get<float>();
    EXPECT_FLOAT_EQ(published, line->LineLength());
    EXPECT_EQ(line->GetColliderCount(), 3);
}

// The flag passed as true marks a guide stroke. Its colliders are enabled at once under a tag of
// their own, and its length is still measured, here about 14.14, but no event tells listeners that
// ink was used.
TEST_F(GameLineTest, AGuideStrokeHasLiveHintCollidersAndPublishesNothing) {
    GameLine* line = NewLine();
    line->OnDrawing({0, 0}, true);
    line->OnDrawing({1, 1}, true);
    ASSERT_EQ(line->Colliders().size(), 1u);
    EXPECT_TRUE(line->Colliders()[0]->Enabled());
    EXPECT_EQ(line->Colliders()[0]->gameObject()->Tag(), "PromptLine");
    EXPECT_EQ(recorder.Count(EventNameList::Event_OnDrawingLine), 0);
    EXPECT_FLOAT_EQ(line->LineLength(), 10 * std::sqrt(2.0f));
}

TEST_F(GameLineTest, ColliderThicknessScalesFromTheBrushWidth) {
    GameLine* line = NewLine();
    line->OnDrawing({0, 0}, true);
    line->OnDrawing({2, 0}, true);
    line->OnDrawing({2, 1}, true);
    // The factor multiplies the brush width: 30 times 0.04 gives 1.2. Only the thickness changes;
    // the box lengths along the segments stay at 2 and 1.
    line->ChangeLineColliderSize(30);
    for (const auto& box : line->Colliders()) EXPECT_FLOAT_EQ(box->Size().y, 1.2f);
    EXPECT_FLOAT_EQ(line->Colliders()[0]->Size().x, 2);
    EXPECT_FLOAT_EQ(line->Colliders()[1]->Size().x, 1);
    // Going back to 0.04 shows that the factor applies to the brush width and not to the current
    // size, which would have stayed at 1.2.
    line->ChangeLineColliderSize(1);
    for (const auto& box : line->Colliders()) EXPECT_FLOAT_EQ(box->Size().y, 0.04f);
    line->ChangeLineColliderTrigger(true);
    for (const auto& box : line->Colliders()) EXPECT_TRUE(box->IsTrigger());
    line->SetBoxColliderEnable(false);
    for (const auto& box : line->Colliders()) EXPECT_FALSE(box->Enabled());
}

TEST_F(GameLineTest, AFinishedStrokeBecomesOneFallingBody) {
    Engine::GameObject* holder = scene.CreateGameObject("Drawer");
    // The line is never handed this drawer, yet its body must end up with the drawer's material.
    // The drawer and its linePhy therefore have to be in place before OnDrawEnd.
    auto* drawer = holder->AddComponent<DrawLineManager>();
    drawer->linePhy = Engine::PhysicsMaterial2D::Make(0.7f, 0.2f, "Test");
    GameLine* line = NewLine();
    line->OnDrawing({-1, 1}, false);
    line->OnDrawing({0, 1.2f}, false);
    line->OnDrawing({1, 1}, false);
    // Ending the stroke adds the body and switches on the colliders that were off while drawing.
    line->OnDrawEnd();

    auto* body = line->LineObject()->GetComponent<Engine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->BodyType(), Engine::RigidbodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(body->Mass(), 2);
    EXPECT_FLOAT_EQ(body->LinearDrag(), 1);
    EXPECT_FLOAT_EQ(body->GravityScale(), 1);
    EXPECT_EQ(body->SharedMaterial(), drawer->linePhy);
    // Three points make two segments. Their boxes sit on child objects but attach to the one body
    // on the line object, so the stroke falls as a single rigid shape.
    EXPECT_EQ(body->AttachedColliderCount(), 2);
    for (const auto& box : line->Colliders()) EXPECT_TRUE(box->Enabled());

    // OnDrawEnd has already added the body, so a further call must leave it alone.
    line->AddRigidbody();
    EXPECT_EQ(line->LineObject()->GetComponents<Engine::Rigidbody2D>().size(), 1u) << "one body only";

    const float before = line->LineObject()->transform()->Position().y;
    Frames(30);
    EXPECT_LT(line->LineObject()->transform()->Position().y, before - 0.5f);
    // The picture moves with the body: the renderer's points stay where they were drawn.
    EXPECT_EQ(line->Renderer()->GetPosition(0), Engine::Vector3(-1, 1, 0));
}

TEST_F(GameLineTest, SwitchedOffItForgetsEverythingAndTakesNoMorePoints) {
    GameLine* line = NewLine();
    line->OnDrawing({0, 0}, false);
    line->OnDrawing({1, 0}, false);
    // Switching off drops the line object and clears the points and colliders, but the GameLine
    // itself stays and can still be called. The calls below must therefore cope with a null line
    // object.
    line->SetActive(false);
    EXPECT_EQ(line->LineObject(), nullptr);
    EXPECT_EQ(line->GetColliderCount(), 0);
    EXPECT_TRUE(line->Points().empty());
    EXPECT_TRUE(line->Colliders().empty());
    EXPECT_FALSE(line->gameObject()->ActiveSelf());
    EXPECT_FALSE(line->OnDrawing({2, 0}, false));
    line->SetColor(Engine::Color::Red());  // nothing to colour: no crash
    // Ending a stroke that has been dropped must do nothing, as there is no object left to carry a
    // body.
    line->OnDrawEnd();
}

}  // namespace

// The line drawer driven by a simulated finger: the finger offset, the touch-down point,
// one-point strokes, blocked segments and the red preview, drawing switched off, the
// start of the pouring, the hint (dashes, band, pen, tracing), the guide levels, the
// drawing sound and the hint recorder.
#include "game/liquid/DrawLineManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "LiquidFixture.h"
#include "engine/PlayerPrefs.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/ResourceManager.h"
#include "game/level/JsonLinesPrompt.h"
#include "../data/DataFixtures.h"
#include "support/ErrorLines.h"
#include "support/TempDir.h"

namespace {

using namespace Game;
using Engine::PointerAction;
using Engine::Vector2;

// Compares x and y separately. The default tolerance leaves room for rounding, since a point goes
// from level units to pixels and back through the camera before a test reads it.
void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Builds a hint document in memory, one AddLine call per stroke, with points in level units. Tests
// hand it straight to the drawer or write its JSON to disk for the drawer to load.
std::shared_ptr<JsonLinesPrompt> Hint(const std::vector<std::vector<Vector2>>& strokes) {
    auto document = std::make_shared<JsonLinesPrompt>();
    document->name = "1";
    for (const auto& stroke : strokes) document->AddLine(stroke);
    return document;
}

// Turns level coordinates into pointer events for a live drawer. The set-up order matters: RawFor
// subtracts the finger offset, so the first frame must have computed it before a touch is
// simulated, and drawing is then switched on explicitly.
class DrawLineManagerTest : public LiquidTests::LiquidFixture {
protected:
    DrawLineManagerTest() {
        Engine::GameObject* holder = scene.CreateGameObject("DrawLineManager");
        drawer = holder->AddComponent<DrawLineManager>();
        Frame();  // its first frame computes the finger offset
        drawer->SetIsDrawLineEnable(true);
    }

    // The raw touch that the drawer turns into this level point.
    Vector2 RawFor(Vector2 level) const {
        const Engine::Vector3 pixels = camera->WorldToScreenPoint({level.x, level.y, 0});
        // The drawer adds its offset to the raw touch, so it is taken off here. With an offset of
        // 50 pixels, a level point that projects to y = 960 needs a raw touch at y = 910.
        return {pixels.x, pixels.y - drawer->OffsetTouchPos().y};
    }
    // Down, Move and Up each run exactly one frame carrying one pointer event: open the input
    // frame, queue the event, step the scene. Counts of points and events in the tests rest on
    // this.
    void Down(Vector2 level) {
        Engine::Input::BeginFrame();
        finger = RawFor(level);
        Engine::Input::SimulateMouse(PointerAction::Down, finger);
        scene.Step(Dt);
    }
    void Move(Vector2 level) {
        Engine::Input::BeginFrame();
        finger = RawFor(level);
        Engine::Input::SimulateMouse(PointerAction::Move, finger);
        scene.Step(Dt);
    }
    // Lifts at the last finger position, so the lift itself brings no movement.
    void Up() {
        Engine::Input::BeginFrame();
        Engine::Input::SimulateMouse(PointerAction::Up, finger);
        scene.Step(Dt);
    }
    // Needs at least one point. The first is used for the touch down alone, so n points give at
    // most n - 1 stroke points, and a line that survives the lift takes three or more.
    void Stroke(const std::vector<Vector2>& points) {
        Down(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) Move(points[i]);
        Up();
    }
    // Counts the GameLine components in the scene, which takes in hint strokes and the stroke
    // being drawn as well as finished lines. After a direct ClearAll the tests run a frame before
    // they count, so that the destroyed objects are gone.
    int LinesInScene() const { return static_cast<int>(scene.FindObjectsOfType<GameLine>().size()); }

    DrawLineManager* drawer = nullptr;
    // As a member it exists before the constructor body runs, so it is already there when the
    // drawer is created.
    LiquidTests::EventRecorder recorder;
    // Last raw touch in pixels, without the finger offset. Up and the cancelled touch reuse it,
    // and the canvas test adds the offset back to get the touch point.
    Vector2 finger;
};

// ---- set-up and the finger offset ----

TEST_F(DrawLineManagerTest, CreationPublishesItselfAndPreparesTheHiddenRedPreview) {
    EXPECT_EQ(DrawLineManager::Instance.Get(), drawer);
    Engine::LineRenderer* preview = drawer->PreviewLine();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->gameObject()->Name(), "Line");
    EXPECT_EQ(preview->transform()->Parent(), drawer->transform());
    EXPECT_FALSE(preview->Enabled());
    // The palette's Coral deep (assets/README.md), not a pure red.
    const Engine::Color coralDeep = CommonTools::HexToColor("D95B66FF");
    // The tolerance is half of one 8-bit colour step, about 0.002, so the preview must match the
    // palette colour in each channel once rounded to 8 bits.
    for (float channel : {preview->startColor.r - coralDeep.r, preview->startColor.g - coralDeep.g,
                          preview->startColor.b - coralDeep.b, preview->startColor.a - coralDeep.a})
        EXPECT_NEAR(channel, 0.0f, 0.5f / 255);
    // Exact equality is fine here, unlike above: both ends are meant to hold the very same value,
    // which rules out a gradient.
    EXPECT_EQ(preview->endColor, preview->startColor);
    EXPECT_FLOAT_EQ(preview->startWidth, 0.04f);
    // Two positions are enough, because the preview shows a single refused segment and not a whole
    // stroke.
    EXPECT_EQ(preview->PositionCount(), 2);
    EXPECT_FALSE(drawer->IsRecordLinePoint());
    EXPECT_TRUE(drawer->StopHolding());
    EXPECT_TRUE(drawer->IsFirstDrawLine());
    EXPECT_TRUE(LevelHooks::IsDrawLineEnable()) << "the out-of-bounds obstacle reads it through the level hooks";
    // The hook has to follow the drawer's current state, so it is read again after the switch.
    drawer->SetIsDrawLineEnable(false);
    EXPECT_FALSE(LevelHooks::IsDrawLineEnable());
}

// One screen height with its expected offset, which is offsetPiexl * screenHeight / 1920.
struct OffsetCase {
    const char* name;
    int screenHeight;
    float offsetPiexl;
    float expected;
};

// Derives from the plain fixture because DrawLineManagerTest already runs a frame in its
// constructor, which would compute the offset before the test body could set the screen height.
class FingerOffsetTest : public LiquidTests::LiquidFixture, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(FingerOffsetTest, TheLineIsDrawnAboveTheFingerInProportionToTheScreen) {
    // The height and offsetPiexl must both be in place before Frame(), since the first frame turns
    // them into the offset.
    Engine::Screen::height = GetParam().screenHeight;
    auto* drawer = scene.CreateGameObject("DrawLineManager")->AddComponent<DrawLineManager>();
    drawer->offsetPiexl = GetParam().offsetPiexl;
    Frame();
    EXPECT_FLOAT_EQ(drawer->OffsetTouchPos().x, 0);
    EXPECT_FLOAT_EQ(drawer->OffsetTouchPos().y, GetParam().expected);
}

// At 1920 the offset is unchanged. At 2400 it grows to 50 * 2400 / 1920 = 62.5, at 1280 it shrinks
// to about 33.3, and a zero offset stays zero on a tall screen.
INSTANTIATE_TEST_SUITE_P(Screens, FingerOffsetTest,
                         ::testing::Values(OffsetCase{"Reference1920", 1920, 50, 50},
                                           OffsetCase{"Tall2400", 2400, 50, 62.5f},
                                           OffsetCase{"Small1280", 1280, 50, 50.0f * 1280 / 1920},
                                           OffsetCase{"NoOffset", 2400, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- strokes ----

TEST_F(DrawLineManagerTest, TheTouchDownPointIsNeverPartOfTheStroke) {
    // The touch-down point is kept as LastPoint, the start of the first segment to be tested for
    // obstacles, but it is not stored in a line.
    Down({-1, 0});
    EXPECT_EQ(drawer->CurrentLine(), nullptr) << "no stroke before the finger moves";
    ExpectNear(drawer->LastPoint(), {-1, 0});
    Move({-0.5f, 0});
    Move({0, 0.5f});
    ASSERT_NE(drawer->CurrentLine(), nullptr);
    // Three touch positions give two points, since the first is left out. The ASSERT also guards
    // the two index accesses below.
    ASSERT_EQ(drawer->CurrentLine()->Points().size(), 2u);
    ExpectNear(drawer->CurrentLine()->Points()[0], {-0.5f, 0});
    ExpectNear(drawer->CurrentLine()->Points()[1], {0, 0.5f});
}

// The single move stores one point, which spans no segment. Lifting must then remove the line
// object and leave the attempt untouched: no ink, no state change, and the next line still counts
// as the first.
TEST_F(DrawLineManagerTest, OneFrameOfMovementLeavesAOnePointStrokeThatIsDestroyed) {
    Stroke({{-1, 0}, {-0.5f, 0}});
    EXPECT_EQ(drawer->CurrentLine(), nullptr);
    EXPECT_TRUE(drawer->ListLine().empty());
    EXPECT_EQ(LinesInScene(), 0);
    EXPECT_TRUE(recorder.States().empty()) << "a one-point stroke does not start the pouring";
    EXPECT_TRUE(drawer->IsFirstDrawLine());
    EXPECT_FLOAT_EQ(drawer->GetAllLineLength(), 0);
}

TEST_F(DrawLineManagerTest, TwoFramesOfMovementMakeALineThatStartsThePouring) {
    Stroke({{-1, 0}, {-0.5f, 0}, {0.5f, 0}});
    ASSERT_EQ(drawer->ListLine().size(), 1u);
    GameLine* line = drawer->ListLine()[0].Get();
    ASSERT_NE(line, nullptr);
    // Two stored points span one segment, and each segment has its own box collider.
    EXPECT_EQ(line->GetColliderCount(), 1);
    EXPECT_NE(line->LineObject()->GetComponent<Engine::Rigidbody2D>(), nullptr);
    EXPECT_TRUE(line->Colliders()[0]->Enabled());
    // Ink is ten times the length in level units: from -0.5 to 0.5 is 1 unit, so 10. The stretch
    // from the touch-down point at -1 costs nothing, as it is not part of the line.
    EXPECT_NEAR(drawer->GetAllLineLength(), 10, 1e-3f);
    EXPECT_EQ(recorder.States(), std::vector<GameState>{GameState::Flowing});
    EXPECT_FALSE(drawer->IsFirstDrawLine());
    EXPECT_EQ(recorder.Count(EventNameList::Event_StartTouch), 1);
    // One position event per move. The touch down is announced by Event_StartTouch alone.
    EXPECT_EQ(recorder.Count(EventNameList::Event_TouchPosition), 2);
    EXPECT_EQ(recorder.Count(EventNameList::Event_EndTouch), 1);
    // A finger's lift carries no data, while the pen animation of a hint sends the same event with
    // true at the end of a round. Listeners can tell the two apart by this.
    EXPECT_TRUE(recorder.Of(EventNameList::Event_EndTouch)[0].data.IsEmpty());
    EXPECT_EQ(line->gameObject()->Name(), "0") << "lines are named by a running number";
}

// The play view reads the ink when the lift is announced: by then the stroke is one of
// the finished lines (or thrown away for a traced hint), and the ink of the stroke being
// drawn counts while the finger is down.
TEST_F(DrawLineManagerTest, TheLiftIsAnnouncedOnceTheStrokeIsSettled) {
    std::vector<std::pair<std::size_t, float>> atLift;  // finished lines, ink used
    // The drawer is read inside the callback, at the moment of the event, because looking after
    // Up() returns would not show in which order the stroke was settled and the lift announced.
    const Game::EventHandler onLift(this, "lift", [&](const Game::EventData&) {
        atLift.emplace_back(drawer->ListLine().size(), drawer->InkUsed());
    });
    Game::EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_EndTouch, onLift);
    Down({-1, 0});
    Move({-0.5f, 0});
    Move({0.5f, 0});
    ASSERT_NE(drawer->CurrentLine(), nullptr);
    // GetAllLineLength covers finished lines, while InkUsed adds the stroke under the finger, so
    // the two differ until the lift.
    EXPECT_FLOAT_EQ(drawer->GetAllLineLength(), 0);
    EXPECT_EQ(drawer->InkUsed(), drawer->CurrentLine()->LineLength()) << "the stroke being drawn costs its ink";
    Up();
    // The handler holds a reference to the local atLift, so it has to be removed before this test
    // returns.
    Game::EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_EndTouch, onLift);
    ASSERT_EQ(atLift.size(), 1u);
    EXPECT_EQ(atLift[0].first, 1u);
    // The stroke has to move from current to finished without being counted as both, or the ink
    // here would read 20 instead of 10.
    EXPECT_EQ(atLift[0].second, drawer->GetAllLineLength());
    EXPECT_NEAR(atLift[0].second, 10, 1e-3f);
}

// The pouring is tied to the first finished line after creation or after ClearAll. Later lines add
// ink, 10 + 10 = 20, but no further state change.
TEST_F(DrawLineManagerTest, OnlyTheFirstLineOfAnAttemptStartsThePouring) {
    Stroke({{-1, 0}, {-0.5f, 0}, {0.5f, 0}});
    Stroke({{-1, 1}, {-0.5f, 1}, {0.5f, 1}});
    EXPECT_EQ(drawer->ListLine().size(), 2u);
    EXPECT_EQ(recorder.States().size(), 1u);
    EXPECT_NEAR(drawer->GetAllLineLength(), 20, 1e-3f);
    EXPECT_EQ(drawer->LineCounter(), 2);

    drawer->ClearAll();
    EXPECT_TRUE(drawer->ListLine().empty());
    EXPECT_FLOAT_EQ(drawer->GetAllLineLength(), 0);
    // Lets the objects that ClearAll destroyed leave the scene before they are counted.
    Frame();
    EXPECT_EQ(LinesInScene(), 0);
    Stroke({{-1, 2}, {-0.5f, 2}, {0.5f, 2}});
    EXPECT_EQ(recorder.States().size(), 2u) << "the next attempt starts the pouring again";
    EXPECT_EQ(drawer->LineCounter(), 3) << "the counter is never reset";
}

TEST_F(DrawLineManagerTest, ACancelledTouchEndsTheStrokeAndTheNextStartsAfresh) {
    // The wall spans x from -0.1 to 0.1 and y from 0.5 to 1.5. A segment joining the end of the
    // first stroke at (-0.5, 0.5) to (1, 1) would cross x = 0 at about y = 0.67 and be refused, so
    // a leftover start point would show up in the second stroke.
    Wall("Wall", {0, 1}, {0.2f, 1});
    Down({-1, 0});
    Move({-0.5f, 0});
    Move({-0.5f, 0.5f});
    // Built by hand because the helpers have no cancel. The stroke already holds two points, so
    // cancelling finishes it as a lift would and starts the pouring.
    Engine::Input::BeginFrame();
    Engine::Input::SimulateMouse(PointerAction::Cancel, finger);
    scene.Step(Dt);
    EXPECT_EQ(drawer->CurrentLine(), nullptr);
    ASSERT_EQ(drawer->ListLine().size(), 1u);
    EXPECT_EQ(recorder.States(), std::vector<GameState>{GameState::Flowing});

    Stroke({{1, 1}, {1, 1.2f}, {1, 1.4f}});  // beyond the wall from where the first one stopped
    ASSERT_EQ(drawer->ListLine().size(), 2u);
    EXPECT_EQ(drawer->ListLine()[1]->Points().size(), 2u) << "a stroke of its own, not joined to the first";
}

// With drawing off not even touch events go out, so listeners see no sign of the finger.
TEST_F(DrawLineManagerTest, NothingHappensWhileDrawingIsOff) {
    drawer->SetIsDrawLineEnable(false);
    Stroke({{-1, 0}, {-0.5f, 0}, {0.5f, 0}});
    EXPECT_EQ(LinesInScene(), 0);
    EXPECT_TRUE(recorder.events.empty());
}

// A root canvas "Canvas" like the view framework's, with one panel over the lower half.
class DrawLineManagerUITest : public DrawLineManagerTest {
protected:
    DrawLineManagerUITest() {
        Engine::GameObject* root = Engine::GameObject::Create("Canvas", nullptr, std::make_unique<Engine::RectTransform>());
        root->AddComponent<Engine::CanvasScaler>();
        canvas = root->AddComponent<Engine::Canvas>();
        auto* panel = Engine::GameObject::Create("Panel", root->transform(), std::make_unique<Engine::RectTransform>());
        auto* rect = static_cast<Engine::RectTransform*>(panel->transform());
        // Anchors from (0, 0) to (1, 0.5) with no extra size stretch the panel over the full width
        // and the lower half, so level points with a negative y lie on it.
        rect->SetAnchors({0, 0}, {1, 0.5f});
        rect->SetSizeDelta({0, 0});
        panel->AddComponent<Engine::Image>();
        Frame();
    }
    Engine::Canvas* canvas = nullptr;
};

// Whether a touch belongs to the interface is settled at touch down and holds until the next touch
// down. Leaving the panel does not start a stroke, and crossing it does not stop one.
TEST_F(DrawLineManagerUITest, ATouchThatBeginsOnTheInterfaceIsIgnoredUntilTheNextTouch) {
    Stroke({{-1, -2}, {-0.5f, -2}, {0.5f, 1}});  // begins on the panel, moves off it
    EXPECT_TRUE(drawer->IsTouchUI());
    EXPECT_EQ(LinesInScene(), 0);
    EXPECT_TRUE(recorder.events.empty());

    Stroke({{-1, 2}, {-0.5f, 2}, {0.5f, -2}});  // begins above it: drawn, even across it
    EXPECT_FALSE(drawer->IsTouchUI());
    EXPECT_EQ(drawer->ListLine().size(), 1u);
}

TEST_F(DrawLineManagerUITest, TouchEventsCarryPointsOfTheRootCanvas) {
    Down({0, 2});
    Move({1, 2});
    const auto start = recorder.Of(EventNameList::Event_StartTouch);
    const auto moved = recorder.Of(EventNameList::Event_TouchPosition);
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(moved.size(), 1u);
    // The UI point is of the touch point: the raw finger plus the offset, in canvas units.
    const Vector2 touch = finger + Vector2(0, drawer->OffsetTouchPos().y);
    ExpectNear(moved[0].data.Get<Vector2>(), canvas->rectTransform()->WorldToLocal(touch));
    // Both points contain the same finger offset, so their difference is the pure movement of one
    // level unit.
    const float units = (moved[0].data.Get<Vector2>() - start[0].data.Get<Vector2>()).x;
    EXPECT_NEAR(units, 128.0f / canvas->ScaleFactor(), 1e-2f) << "one level unit is 128 pixels";
}

// Level point (0, 0) projects to the middle of the screen, so without a canvas to convert into,
// the event carries (0, 0).
TEST_F(DrawLineManagerTest, WithoutACanvasUIPointsAreMeasuredFromTheScreenCentre) {
    Down({0, 0});
    const auto start = recorder.Of(EventNameList::Event_StartTouch);
    ASSERT_EQ(start.size(), 1u);
    ExpectNear(start[0].data.Get<Vector2>(), {0, 0});
}

// Switching drawing off in mid-stroke adds the unfinished stroke to the finished lines, so its ink
// counts. The pouring does not start, since no lift was handled.
TEST_F(DrawLineManagerTest, WinningWithTheFingerDownCountsTheUnfinishedStrokeOnce) {
    Down({-1, 0});
    Move({-0.5f, 0});
    Move({0.5f, 0});
    drawer->SetIsDrawLineEnable(false);
    // The second call checks that the stroke, which is still the current one, is not added again:
    // the ink must stay 10 and not become 20.
    drawer->SetIsDrawLineEnable(false);
    EXPECT_EQ(drawer->ListLine().size(), 1u);
    EXPECT_NEAR(drawer->GetAllLineLength(), 10, 1e-3f);
    EXPECT_NE(drawer->CurrentLine(), nullptr) << "it stays the current stroke";
    Up();
    EXPECT_EQ(drawer->ListLine().size(), 1u) << "with drawing off the finger's lift changes nothing";
    EXPECT_TRUE(recorder.States().empty());
}

// ---- blocked segments and the preview ----

struct CrossingCase {
    const char* name;
    // A cup's rim and zone are recognised by object name: the cases "top" and "area" have the same
    // tag as the wall that blocks.
    const char* objectName;
    const char* tag;
    // True when the segment across the object must be refused and shown by the preview.
    bool blocked;
};

class SegmentTestTest : public DrawLineManagerTest, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(SegmentTestTest, OnlyCupRimsZonesAndLiquidMayBeCrossed) {
    Engine::GameObject* obstacle = Wall(GetParam().objectName, {0, 0}, {0.2f, 2}, GetParam().tag);
    (void)obstacle;
    // The first move stays left of the object, so the stroke already has an accepted point at
    // (-1.5, 0) when the crossing segment is tried.
    Down({-2, 0});
    Move({-1.5f, 0});
    Move({1.5f, 0});  // across the object at x = 0
    GameLine* line = drawer->CurrentLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(drawer->IsCollider(), GetParam().blocked);
    Engine::LineRenderer* preview = drawer->PreviewLine();
    if (GetParam().blocked) {
        EXPECT_EQ(line->Points().size(), 1u);
        EXPECT_TRUE(preview->Enabled()) << "the refused segment is shown in red";
        ExpectNear(Vector2(preview->GetPosition(0)), {-1.5f, 0});
        ExpectNear(Vector2(preview->GetPosition(1)), {1.5f, 0});
        ExpectNear(drawer->LastPoint(), {-1.5f, 0});  // the stroke waits at its last accepted point
        // From the last accepted point (-1.5, 0) to (-1, 0.5) the segment stays left of the
        // object's edge at x = -0.1, so it is accepted although the finger has been on the other
        // side in between.
        Move({-1.0f, 0.5f});  // back on the free side: drawing goes on from there
        EXPECT_FALSE(preview->Enabled());
        EXPECT_EQ(line->Points().size(), 2u);
    } else {
        EXPECT_EQ(line->Points().size(), 2u);
        EXPECT_FALSE(preview->Enabled());
    }
    Up();
    EXPECT_FALSE(preview->Enabled()) << "lifting the finger hides the preview";
}

INSTANTIATE_TEST_SUITE_P(Objects, SegmentTestTest,
                         ::testing::Values(CrossingCase{"Wall", "Wall", "Untagged", true},
                                           CrossingCase{"CupRim", "top", "Untagged", false},
                                           CrossingCase{"CupZone", "area", "Untagged", false},
                                           CrossingCase{"Liquid", "FlowObj(Clone)", "DynamicParticle", false},
                                           CrossingCase{"OtherLine", "Collider", "LineCollider", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawLineManagerTest, AFinishedLineBlocksTheNextStroke) {
    // The touch-down point drops out, so the line runs from (0, -0.9) to (0, 1), which still cuts
    // the second stroke's path at y = 0.
    Stroke({{0, -1}, {0, -0.9f}, {0, 1}});
    Down({-1, 0});
    Move({-0.5f, 0});
    Move({0.5f, 0});
    EXPECT_TRUE(drawer->IsCollider());
}

// With no accepted point yet there is nothing to wait at, so LastPoint follows the finger to the
// refused position. This differs from a stroke that already has points, which holds its last
// accepted one.
TEST_F(DrawLineManagerTest, AStrokeWhoseFirstSegmentIsBlockedMovesItsStartWithTheFinger) {
    Wall("Wall", {0, 0}, {0.2f, 2});
    Down({-0.5f, 0});
    Move({0.5f, 0});  // from the touch-down point across the wall
    ASSERT_NE(drawer->CurrentLine(), nullptr);
    EXPECT_TRUE(drawer->CurrentLine()->Points().empty());
    EXPECT_TRUE(drawer->PreviewLine()->Enabled());
    ExpectNear(drawer->LastPoint(), {0.5f, 0});
    // Tested from (0.5, 0), which is past the wall's edge at x = 0.1, so this segment is free and
    // gives the line its first point.
    Move({1.0f, 0});
    ASSERT_EQ(drawer->CurrentLine()->Points().size(), 1u);
    ExpectNear(drawer->CurrentLine()->Points()[0], {1.0f, 0});
    Move({1.5f, 0});
    Up();
    ASSERT_EQ(drawer->ListLine().size(), 1u);
    // Stored points are (1, 0) and (1.5, 0), so 0.5 units cost 5. Neither the refused segment nor
    // the one leading to the first point is paid for.
    EXPECT_NEAR(drawer->GetAllLineLength(), 5, 1e-3f);
}

// ---- the hint ----

TEST_F(DrawLineManagerTest, AHintStrokeIsAHiddenThickTriggerWithDashesAndAPen) {
    drawer->SetLinePromptData(Hint({{{-1, 0}, {0, 0}, {1, 0}}, {{-1, 1}, {1, 1}}}));
    ASSERT_TRUE(drawer->StartPrompt());
    ASSERT_EQ(drawer->ListPromptLine().size(), 1u);
    // The index counts the strokes shown so far and is also the place of the next one in the
    // document.
    EXPECT_EQ(drawer->PromptLineIndex(), 1);
    GameLine* hint = drawer->ListPromptLine()[0].Get();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->Renderer()->Enabled());
    EXPECT_EQ(hint->Renderer()->startColor, CommonTools::StringToColor("7E7E7E"));
    ASSERT_EQ(hint->Colliders().size(), 2u);
    for (const auto& box : hint->Colliders()) {
        EXPECT_TRUE(box->IsTrigger());
        EXPECT_TRUE(box->Enabled());
        // The band is 1.2 units thick, so a stroke may stray up to 0.6 to either side of the hint
        // and still touch it. As a trigger it detects strokes without being solid.
        EXPECT_FLOAT_EQ(box->Size().y, 1.2f);
        EXPECT_EQ(box->gameObject()->Tag(), "PromptLine");
    }
    Engine::GameObject* dashes = hint->virPromtLine.Get();
    ASSERT_NE(dashes, nullptr);
    EXPECT_EQ(dashes->transform()->Parent(), hint->transform());
    ASSERT_GT(dashes->transform()->ChildCount(), 0);
    EXPECT_EQ(dashes->transform()->GetChild(0)->gameObject()->Name(), "re");
    EXPECT_FALSE(hint->IsPromptLineMove());
    EXPECT_FLOAT_EQ(drawer->GetAllLineLength(), 0) << "a hint costs no ink";
    EXPECT_TRUE(drawer->IsShowLineProcessRunning());
    EXPECT_TRUE(recorder.States().empty());
}

TEST_F(DrawLineManagerTest, WithoutAHintFileNothingIsShown) {
    TestSupport::LogCatcher log;
    // The expected error is announced before the call that logs it.
    TestSupport::ExpectErrorLine("MapControl: no level data, so no map is selected");
    EXPECT_FALSE(drawer->StartPrompt()) << "no level data: no map, no hint file";
    EXPECT_TRUE(drawer->ListPromptLine().empty());
    EXPECT_FALSE(drawer->ShowGuide());
}

// Each call shows the next stroke of the document. Once all are shown StartPrompt returns false,
// and the list and index stay as they were.
TEST_F(DrawLineManagerTest, BuyingTheHintTwiceShowsTwoStrokesAndNoMoreThanTheFileHas) {
    drawer->SetLinePromptData(Hint({{{-2, -1}, {-1, -1}}, {{-2, 0}, {-1, 0}}}));
    EXPECT_TRUE(drawer->StartPrompt());
    EXPECT_TRUE(drawer->StartPrompt());
    EXPECT_FALSE(drawer->StartPrompt());
    EXPECT_EQ(drawer->ListPromptLine().size(), 2u);
    EXPECT_EQ(drawer->PromptLineIndex(), 2);
}

TEST_F(DrawLineManagerTest, TracingAHintMakesItSolidRevealsTheNextAndCostsNoInk) {
    drawer->lineColor = Engine::Color(0.1f, 0.2f, 0.3f, 1);
    // Three strokes, so that the test can tell revealing the next one from revealing all that
    // remain.
    drawer->SetLinePromptData(Hint({{{-1, 0}, {0, 0}, {1, 0}}, {{-1, 2}, {1, 2}}, {{-1, 3}, {1, 3}}}));
    ASSERT_TRUE(drawer->StartPrompt());
    GameLine* hint = drawer->ListPromptLine()[0].Get();
    // Kept as a Ref, which turns false when its object is destroyed, so the dashes can be checked
    // after they are gone without touching a dead pointer.
    const Engine::Ref<Engine::GameObject> dashes = hint->virPromtLine;

    // A stroke along the hint, inside its band.
    Stroke({{-1, 0.3f}, {-0.8f, 0.3f}, {0, 0.3f}, {0.8f, 0.3f}});
    EXPECT_EQ(recorder.States(), std::vector<GameState>{GameState::Flowing}) << "the traced hint starts the pouring";
    EXPECT_TRUE(drawer->ListLine().empty()) << "the player's stroke is thrown away";
    EXPECT_FLOAT_EQ(drawer->GetAllLineLength(), 0);
    EXPECT_TRUE(hint->IsPromptLineMove());
    EXPECT_TRUE(hint->Renderer()->Enabled());
    EXPECT_EQ(hint->Renderer()->startColor, drawer->lineColor);
    ASSERT_NE(hint->LineObject()->GetComponent<Engine::Rigidbody2D>(), nullptr);
    for (const auto& box : hint->Colliders()) {
        EXPECT_FALSE(box->IsTrigger());
        EXPECT_TRUE(box->Enabled());
        // On tracing, the box shrinks from the 1.2 band to the width of a drawn line and stops
        // being a trigger, so the hint now acts as an ordinary solid line.
        EXPECT_FLOAT_EQ(box->Size().y, 0.04f);
    }
    Frame();
    EXPECT_FALSE(dashes) << "the dashes are gone";
    EXPECT_EQ(drawer->ListPromptLine().size(), 2u) << "the next stroke shows by itself";
    EXPECT_EQ(drawer->PromptLineIndex(), 2);
    EXPECT_EQ(LinesInScene(), 2) << "the two hint strokes; the player's stroke was destroyed";
}

// The stroke at y = 0.2 lies in the band of the second hint, from -0.6 to 0.6, and far from the
// first one's, from -2.6 to -1.4. Tracing shows the third on top of the two already bought.
TEST_F(DrawLineManagerTest, TwoBoughtStrokesThenTracingTheLatestRevealsTheThird) {
    drawer->SetLinePromptData(Hint({{{-1, -2}, {1, -2}}, {{-1, 0}, {1, 0}}, {{-1, 2}, {1, 2}}}));
    drawer->StartPrompt();
    drawer->StartPrompt();
    ASSERT_EQ(drawer->ListPromptLine().size(), 2u);
    Stroke({{-1, 0.2f}, {-0.5f, 0.2f}, {0.5f, 0.2f}});
    EXPECT_TRUE(drawer->ListPromptLine()[1]->IsPromptLineMove()) << "the latest shown stroke becomes solid";
    EXPECT_FALSE(drawer->ListPromptLine()[0]->IsPromptLineMove());
    EXPECT_EQ(drawer->ListPromptLine().size(), 3u);
}

TEST_F(DrawLineManagerTest, BandsOfUntracedHintsAreOnlyLiveWhileAFingerIsDown) {
    drawer->SetLinePromptData(Hint({{{-1, 3}, {1, 3}}}));
    drawer->StartPrompt();
    GameLine* hint = drawer->ListPromptLine()[0].Get();
    // The band covers y from 2.4 to 3.6, so a stroke at y = -2 is finished as an ordinary line.
    Stroke({{-1, -2}, {-0.5f, -2}, {0.5f, -2}});  // far from the band
    EXPECT_FALSE(hint->Colliders()[0]->Enabled()) << "switched off when an ordinary stroke ends";
    EXPECT_EQ(drawer->ListLine().size(), 1u);
    // This touch is far from the band as well, so switching it on does not depend on where the
    // finger lands.
    Down({-1, -1});
    EXPECT_TRUE(hint->Colliders()[0]->Enabled()) << "switched on at the next touch";
}

// The stroke is flagged as touching a hint even though the crossing segment was refused, and at
// the lift that flag throws it away, with the part drawn before the hint.
TEST_F(DrawLineManagerTest, AStrokeThatTouchesASolidHintIsBlockedAndThrownAway) {
    drawer->SetLinePromptData(Hint({{{0, -1}, {0, 1}}}));
    drawer->StartPrompt();
    // Runs 0.2 beside the hint, inside its band, which turns the hint solid for the second half of
    // the test.
    Stroke({{0.2f, -0.8f}, {0.2f, -0.6f}, {0.2f, 0.6f}});  // traces it
    GameLine* hint = drawer->ListPromptLine()[0].Get();
    ASSERT_TRUE(hint->IsPromptLineMove());
    recorder.Clear();

    Down({-1, 0});
    Move({-0.5f, 0});
    Move({0.5f, 0});  // across the solid hint stroke
    EXPECT_TRUE(drawer->IsCollider());
    EXPECT_TRUE(drawer->IsTriggerPromptLine());
    Up();
    EXPECT_TRUE(drawer->ListLine().empty());
    EXPECT_EQ(LinesInScene(), 1) << "only the solid hint is left";
}

TEST_F(DrawLineManagerTest, ThePenTracesEveryStrokeOfTheFileAndLoopsUntilATouch) {
    // Passing pixels through unchanged lets the pen's events be compared directly with the
    // camera's screen points.
    LiquidHooks::Instance().screenToUIPoint = [](Vector2 pixels) { return pixels; };
    // The middle stroke has a single point and nothing to trace, so the pen must skip it: the
    // second start expected below is at (-1, 1), not (0, 0).
    drawer->SetLinePromptData(Hint({{{-1, 0}, {1, 0}}, {{0, 0}}, {{-1, 1}, {1, 1}}}));
    drawer->StartPrompt();
    // At about 50 frames per stroke, this is long enough for the pen to have started on both
    // traceable strokes.
    Frames(120);
    const auto starts = recorder.Of(EventNameList::Event_StartTouch);
    ASSERT_GE(starts.size(), 2u) << "one per stroke of two or more points";
    const Engine::Vector3 first = camera->WorldToScreenPoint({-1, 0, 0});
    ExpectNear(starts[0].data.Get<Vector2>(), {first.x, first.y});
    const Engine::Vector3 second = camera->WorldToScreenPoint({-1, 1, 0});
    ExpectNear(starts[1].data.Get<Vector2>(), {second.x, second.y});
    const int positions = recorder.Count(EventNameList::Event_TouchPosition);
    // Each pen position comes with one rocking value, so the two event counts must agree.
    EXPECT_EQ(positions, recorder.Count(EventNameList::Event_RotatePaint));
    for (const auto& rock : recorder.Of(EventNameList::Event_RotatePaint)) {
        EXPECT_GE(rock.data.Get<float>(), 0.0f);
        EXPECT_LE(rock.data.Get<float>(), 1.0f);
    }
    // About 50 frames per stroke, then the end of the round with true, 0.5 s, again.
    Frames(60);
    const auto ends = recorder.Of(EventNameList::Event_EndTouch);
    ASSERT_GE(ends.size(), 1u);
    EXPECT_TRUE(ends[0].data.Get<bool>());
    Frames(40);
    EXPECT_GE(recorder.Count(EventNameList::Event_StartTouch), 3) << "the pen loops";

    // The touch lands away from both strokes, since any touch ends the animation, not just one
    // that traces.
    Down({2, -3});
    EXPECT_FALSE(drawer->IsShowLineProcessRunning()) << "a touch ends the pen animation";
    EXPECT_FALSE(drawer->IsOperaPaint());
}

// ClearAll is a return to the state of a fresh attempt. The hint document goes too, so the next
// prompt has to load or be given one, starting from its first stroke.
TEST_F(DrawLineManagerTest, ClearAllForgetsLinesHintsAndTheHintFile) {
    drawer->SetLinePromptData(Hint({{{-1, 3}, {1, 3}}, {{-1, 2}, {1, 2}}}));
    drawer->StartPrompt();
    Stroke({{-1, -2}, {-0.5f, -2}, {0.5f, -2}});
    drawer->ClearAll();
    EXPECT_TRUE(drawer->ListLine().empty());
    EXPECT_TRUE(drawer->ListPromptLine().empty());
    EXPECT_EQ(drawer->PromptLineIndex(), 0);
    EXPECT_EQ(drawer->LinePromptData(), nullptr);
    EXPECT_TRUE(drawer->IsFirstDrawLine());
    EXPECT_TRUE(drawer->IsOperaPaint());
    EXPECT_FALSE(drawer->IsShowLineProcessRunning());
    EXPECT_FALSE(drawer->PreviewLine()->Enabled());
    Frame();
    EXPECT_EQ(LinesInScene(), 0);
}

// ---- the dashes ----

struct DashCase {
    const char* name;
    std::vector<Vector2> points;
    // The points expected in NewPoints() after SetLine, before they are paired into dashes.
    std::vector<Vector2> resampled;
    // Half the number of resampled points, rounded down, because an odd last point has no partner.
    int dashes;
};

// Points along the x axis from 0: Straight(6, 0.1f) ends at 0.5 and Straight(41, 0.05f) at 2.
std::vector<Vector2> Straight(int count, float step) {
    std::vector<Vector2> points;
    for (int i = 0; i < count; ++i) points.emplace_back(step * static_cast<float>(i), 0);
    return points;
}

class DashTest : public DrawLineManagerTest, public ::testing::WithParamInterface<DashCase> {};

TEST_P(DashTest, DashesAndGapsAlternateAtAboutATenth) {
    // SetLine returns the parent object of the dashes and leaves the resampled points in
    // NewPoints(), so both results of one call are checked together.
    Engine::GameObject* root = drawer->SetLine(GetParam().points);
    const auto& resampled = drawer->NewPoints();
    ASSERT_EQ(resampled.size(), GetParam().resampled.size());
    for (std::size_t i = 0; i < resampled.size(); ++i) ExpectNear(resampled[i], GetParam().resampled[i]);
    ASSERT_EQ(root->transform()->ChildCount(), GetParam().dashes);
    for (int j = 0; j < GetParam().dashes; ++j) {
        auto* dash = root->transform()->GetChild(j)->gameObject()->GetComponent<Engine::LineRenderer>();
        ASSERT_NE(dash, nullptr);
        EXPECT_EQ(dash->PositionCount(), 2);
        EXPECT_EQ(dash->startColor, Engine::Color::Black());
        EXPECT_FLOAT_EQ(dash->startWidth, 0.04f);
        // Dash j joins points 2j and 2j + 1, and the stretch from 2j + 1 to 2j + 2 stays empty as
        // the gap. Six points thus give dashes 0-1, 2-3 and 4-5.
        ExpectNear(Vector2(dash->GetPosition(0)), resampled[static_cast<std::size_t>(2 * j)]);
        ExpectNear(Vector2(dash->GetPosition(1)), resampled[static_cast<std::size_t>(2 * j + 1)]);
    }
}

// In the sparse case five steps of 0.1 reach (0.5, 0), and the last point at 0.6 is ignored, which
// leaves six points and three dashes. The in-band case keeps three points, so the third has no
// partner and one dash remains. The distant (9, 9) would show at once if the last point were used.
INSTANTIATE_TEST_SUITE_P(
    Strokes, DashTest,
    ::testing::Values(
        // Sparse: stepped towards each point 0.1 at a time.
        DashCase{"Sparse", {{0, 0}, {0.5f, 0}, {0.6f, 0}}, Straight(6, 0.1f), 3},
        // In the right band the point itself is taken; the last point is never examined.
        DashCase{"InBand", {{0, 0}, {0.12f, 0}, {0.24f, 0}, {9, 9}}, {{0, 0}, {0.12f, 0}, {0.24f, 0}}, 1},
        // A close point before a sharp turn is dropped.
        DashCase{"SharpTurn", {{0, 0}, {0.05f, 0}, {0.05f, 0.5f}}, {{0, 0}}, 0},
        DashCase{"OnePoint", {{1, 1}}, {{1, 1}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawLineManagerTest, ADenseStrokeIsResampledIntoTenthsWithoutEmptyDashes) {
    // The points are half a dash apart, from 0 to 2, so some must be skipped to reach the wanted
    // spacing.
    Engine::GameObject* root = drawer->SetLine(Straight(41, 0.05f));
    const auto& resampled = drawer->NewPoints();
    ASSERT_GE(resampled.size(), 18u);
    for (std::size_t i = 1; i < resampled.size(); ++i) {
        const float step = Vector2::Distance(resampled[i - 1], resampled[i]);
        // The limits are 0.1 and 0.16 with a thousandth of slack on each side. A lower bound well
        // above zero also means that no dash can have both ends in one place.
        EXPECT_GE(step, 0.099f) << i;
        EXPECT_LE(step, 0.161f) << i;
    }
    EXPECT_LE(resampled.back().x, 1.95f + 0.1f) << "the last point is never examined";
    EXPECT_EQ(root->transform()->ChildCount(), static_cast<int>(resampled.size() / 2));
}

// ---- the drawing sound ----

class DrawingSoundTest : public DrawLineManagerTest {
protected:
    DrawingSoundTest() {
        // The clip cache outlives a single test, so it is emptied before and after each one.
        Engine::AudioClip::ClearCache();
        player = scene.CreateGameObject("Sound")->AddComponent<PlaySoundManager>();
    }
    // This body runs before the base fixture is destroyed, so the scene still exists while the
    // cache is cleared.
    ~DrawingSoundTest() override { Engine::AudioClip::ClearCache(); }
    PlaySoundManager* player = nullptr;
};

TEST_F(DrawingSoundTest, DrawingPlaysTheBrushOnceAtATimeAndFinishingStopsIt) {
    // The sound object has audio sources before any drawing, so the brush is measured as a
    // difference from this count.
    const std::size_t musicOnly = player->AudioObj()->GetComponents<Engine::AudioSource>().size();
    Down({-1, 0});
    Move({-0.5f, 0});
    EXPECT_TRUE(drawer->IsSoundPlaying());
    Move({0, 0});
    Move({0.5f, 0});
    // Three moves, one extra source: while the brush is playing, further points must not start it
    // again.
    EXPECT_EQ(player->AudioObj()->GetComponents<Engine::AudioSource>().size(), musicOnly + 1) << "not restarted per point";
    Up();
    EXPECT_FALSE(drawer->IsSoundPlaying());
    EXPECT_EQ(player->AudioObj()->GetComponents<Engine::AudioSource>().size(), musicOnly);
}

TEST_F(DrawingSoundTest, TheBrushCanPlayAgainOnceItsClipIsOverOrTheAttemptIsCleared) {
    Down({-1, 0});
    Move({-0.5f, 0});
    ASSERT_TRUE(drawer->IsSoundPlaying());
    const auto clip = player->GetClip("PaintBrush");
    ASSERT_TRUE(clip);
    // The finger stays down without moving past the end of the clip. Time alone ends the sound,
    // and it takes a new movement to start it again.
    Seconds(clip->length() + 0.1f);
    EXPECT_FALSE(drawer->IsSoundPlaying());
    Move({0, 0});
    EXPECT_TRUE(drawer->IsSoundPlaying());
    // The finger is still down here, so the sound is stopped by ClearAll and not by a lift.
    drawer->ClearAll();
    EXPECT_FALSE(drawer->IsSoundPlaying());
}

// ---- guide levels and the recorder, with level data ----

class DrawLineManagerDataTest : public DrawLineManagerTest {
protected:
    // The files are written and the expected errors announced before RegisterDataModule, because
    // registering is what reads the tables.
    DrawLineManagerDataTest() {
        // Level 1 is a guide level on map 7, level 2 an ordinary one on map 7, level 3 has no hint.
        DataFixtures::WriteTable(data.root(), "Level_Item",
                                 {{"1", "1", "7", "0", "10", "1,200;2,100;3,50", "1"},
                                  {"2", "2", "7", "1", "10", "1,200;2,100;3,50", "0"},
                                  {"3", "3", "9", "2", "10", "1,200;2,100;3,50", "1"}});
        auto hint = Hint({{{-1, 0}, {1, 0}}, {{-1, 1}, {1, 1}}});
        // The hint file is named after the map, not the level, so levels 1 and 2 share it through
        // map 7, while level 3 on map 9 finds none.
        DataFixtures::WriteText(data.root() / "Json/LinePrompt/Line7.json", hint->GetJsonData());
        // The other tables are missing here.
        TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/ItemTemp_Award not Find", 1);
        TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/Shop_Shop not Find", 1);
        DataModuleManager::Instance().RegisterDataModule();
    }

    // Can be called after the drawer exists, since the drawer looks up the level when it is asked
    // about the guide or the hint.
    void Select(int level) { DataModuleManager::Instance().GetDataModule<LevelDataModule>()->SetNowSelectLevel(level); }

    DataFixtures::DataRoot data;
};

TEST_F(DrawLineManagerDataTest, AGuideLevelShowsItsHintByItself) {
    Select(1);
    EXPECT_TRUE(drawer->IsGuideLine());
    EXPECT_TRUE(drawer->ShowGuide());
    EXPECT_EQ(drawer->ListPromptLine().size(), 1u);
    ASSERT_NE(drawer->LinePromptData(), nullptr) << "read from Json/LinePrompt/Line7, the map's number";
    // The whole file is loaded although a single stroke is shown, which is what lets later prompts
    // continue from it.
    EXPECT_EQ(drawer->LinePromptData()->Data().size(), 2u);
}

// The guide flag governs ShowGuide alone. StartPrompt works on an ordinary level as long as its
// map has a hint file.
TEST_F(DrawLineManagerDataTest, AnOrdinaryLevelShowsNoGuideButItsBoughtHint) {
    Select(2);
    EXPECT_FALSE(drawer->IsGuideLine());
    EXPECT_FALSE(drawer->ShowGuide());
    EXPECT_TRUE(drawer->ListPromptLine().empty());
    EXPECT_TRUE(drawer->StartPrompt());
}

TEST_F(DrawLineManagerDataTest, RestartingAGuideLevelWithABoughtHintShowsTwoStrokes) {
    Select(1);
    drawer->ShowGuide();
    drawer->StartPrompt();
    // Resets the index and drops the document, so ShowGuide reads the file again and shows stroke
    // one, and StartPrompt then shows stroke two.
    drawer->ClearAll();
    Frame();
    // What the flow controller does at Start: the guide, then the bought hint.
    drawer->ShowGuide();
    drawer->StartPrompt();
    EXPECT_EQ(drawer->ListPromptLine().size(), 2u);
}

// Being a guide level and having a hint are separate facts: level 3 carries the flag, but without
// a file ShowGuide reports false.
TEST_F(DrawLineManagerDataTest, AGuideLevelWithoutAHintFileShowsNothing) {
    Select(3);
    EXPECT_TRUE(drawer->IsGuideLine());
    EXPECT_FALSE(drawer->ShowGuide());
    EXPECT_TRUE(drawer->ListPromptLine().empty());
}

// Opened in binary so that line endings are not translated and the comparison with the original
// text is exact.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A level map as the designers keep it: a playfield layer, a hint layer with an old
// stroke, and map properties. 14 x 20 tiles of 100 pixels: level (0, 0) is pixel (700, 1000).
constexpr const char* LevelMap7 = R"({
 "height": 20, "width": 14, "tileheight": 100, "tilewidth": 100, "infinite": false,
 "orientation": "orthogonal", "type": "map", "version": "1.8", "nextlayerid": 3, "nextobjectid": 9,
 "properties": [{"name": "level", "type": "int", "value": 7}],
 "layers": [
  {"id": 1, "name": "playfield", "type": "objectgroup", "objects": [
    {"id": 4, "name": "Cup", "type": "cup", "x": 650, "y": 1200, "width": 100, "height": 124, "rotation": 0,
     "properties": [{"name": "target", "type": "int", "value": 15}]}]},
  {"id": 2, "name": "hints", "type": "objectgroup", "objects": [
    {"id": 8, "name": "old", "type": "", "x": 0, "y": 0, "polyline": [{"x": 0, "y": 0}, {"x": 5, "y": 5}]}]}
 ]})";

TEST_F(DrawLineManagerDataTest, TheRecorderWritesTheStrokesIntoTheLevelMapOnlyInARunStartedForIt) {
    TempDir folder{"inkbloom-hints"};
    const auto file = folder.path() / "map7.json";
    DataFixtures::WriteText(file, LevelMap7);
    Select(2);
    // Drawn before recording is switched on, yet it becomes the first saved stroke below, because
    // saving writes the finished lines the drawer holds at that moment.
    Stroke({{-1, 0}, {-0.5f, 0.25f}, {0.5f, 0.5f}});
    drawer->SavePromptLineData();
    EXPECT_EQ(ReadAll(file), LevelMap7) << "a normal run leaves the map alone";

    // The switch is static and reaches the drawer that already exists, not just those created
    // later.
    DrawLineManager::SetRecordHints(true, folder.path());
    EXPECT_TRUE(drawer->IsRecordLinePoint());
    Stroke({{-1, -1}, {-0.8f, -1}, {0.8f, -1.2f}});
    drawer->SavePromptLineData();

    // Maps are compared as parsed JSON, so a difference in spacing or key order does not matter.
    const nlohmann::json before = nlohmann::json::parse(LevelMap7);
    nlohmann::json after = nlohmann::json::parse(ReadAll(file));
    const nlohmann::json& strokes = after["layers"][1]["objects"];
    ASSERT_EQ(strokes.size(), 2u) << "one polyline per finished line, the old stroke replaced";
    for (const nlohmann::json& stroke : strokes) {
        EXPECT_GE(stroke["id"].get<int>(), 9) << "new ids, past every id in use";
        EXPECT_EQ(stroke["polyline"][0], (nlohmann::json{{"x", 0}, {"y", 0}})) << "a polyline starts at its object";
        EXPECT_EQ(stroke["type"], "");
    }
    EXPECT_NE(strokes[0]["id"], strokes[1]["id"]);
    // The map's next free id was 9, so the two strokes take 9 and 10 and leave 11.
    EXPECT_EQ(after["nextobjectid"].get<int>(), 11);
    // The first stroke's points, back in level units.
    const auto level = [&](const nlohmann::json& stroke, int i) {
        return Vector2{static_cast<float>((stroke["x"].get<double>() + stroke["polyline"][i]["x"].get<double>() - 700) / 100),
                       static_cast<float>((1000 - stroke["y"].get<double>() - stroke["polyline"][i]["y"].get<double>()) / 100)};
    };
    ASSERT_EQ(strokes[0]["polyline"].size(), 2u);
    // The tolerance of 0.006 is 0.6 of a pixel, enough for coordinates rounded to whole pixels.
    ExpectNear(level(strokes[0], 0), {-0.5f, 0.25f}, 0.006f);
    ExpectNear(level(strokes[0], 1), {0.5f, 0.5f}, 0.006f);
    ASSERT_EQ(strokes[1]["polyline"].size(), 2u);
    ExpectNear(level(strokes[1], 1), {0.8f, -1.2f}, 0.006f);

    // Everything but the hint layer's objects and the next id is as it was.
    after["layers"][1]["objects"] = before["layers"][1]["objects"];
    after["nextobjectid"] = before["nextobjectid"];
    EXPECT_EQ(after, before);

    // A new drawer created while the switch is on records too.
    auto* second = scene.CreateGameObject("Drawer2")->AddComponent<DrawLineManager>();
    EXPECT_TRUE(second->IsRecordLinePoint());
}

TEST_F(DrawLineManagerDataTest, TheRecorderLeavesAMissingOrBrokenLevelMapAlone) {
    TempDir folder{"inkbloom-hints"};
    DrawLineManager::SetRecordHints(true, folder.path());
    Select(2);
    // One stroke serves all three attempts below, since a failed save leaves the finished lines in
    // place.
    Stroke({{-1, -1}, {-0.8f, -1}, {0.8f, -1.2f}});
    const auto file = folder.path() / "map7.json";
    TestSupport::ExpectErrorLine("Hint recorder: no level map " + file.string());
    drawer->SavePromptLineData();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "strokes alone do not make a level";

    // The nested arrays exceed the depth limit of 16, so the map is refused and its bytes stay as
    // they were.
    const std::string broken = R"({"layers": [[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]], "width": 14})";
    DataFixtures::WriteText(file, broken);
    TestSupport::ExpectErrorLine("Hint recorder: " + file.string() + ": nested deeper than 16 levels");
    drawer->SavePromptLineData();
    EXPECT_EQ(ReadAll(file), broken);

    // The key "height" is absent altogether, which is reported in the same way as a value that is
    // not a positive whole number.
    const std::string sizeless = R"({"layers": [], "width": 14, "tilewidth": 100, "tileheight": 100})";
    DataFixtures::WriteText(file, sizeless);
    TestSupport::ExpectErrorLine("Hint recorder: " + file.string() + ": \"height\" is not a positive whole number");
    drawer->SavePromptLineData();
    EXPECT_EQ(ReadAll(file), sizeless);
    // A refused save must not leave a half-written companion file next to the map either.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".partial"));
}

}  // namespace

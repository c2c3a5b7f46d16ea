// The helpers around the playfield: the lucky wheel's rotation, the pen follower, the
// camera aid, and the small tweens of flowers and sponges.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/Cam.h"
#include "game/level/FollowerPos.h"
#include "game/level/ObjTween.h"
#include "game/level/RotationMode.h"
#include "support/SceneFixture.h"

namespace {

using namespace Engine;
using namespace Game;

class HelpersTest : public TestSupport::SceneFixture {};

TEST_F(HelpersTest, RotationTurnsTheWholeSignedAngleInThreeSecondsThenReportsAndGoes) {
    GameObject* wheel = GameObject::Create("Wheel");
    // Starts away from zero, so the end check can tell a turn to the given angle from a turn by
    // it.
    wheel->transform()->SetLocalEulerAngles({0, 0, 30});
    int calls = 0;
    // The angle is -1125 degrees: three turns and 45 degrees more, with the sign giving the
    // direction.
    RotationMode* spin = RotationMode::AddRotationMode(wheel, -(360 * 3 + 45), [&] { ++calls; });
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->gameObject()->Name(), "Rotate");
    EXPECT_TRUE(spin->IsRotating());
    EXPECT_EQ(spin->target.Get(), wheel);
    EXPECT_FLOAT_EQ(spin->angle, -(360 * 3 + 45));
    // A Ref turns false once its object is destroyed, where the plain pointer would dangle and
    // could not be asked.
    Ref<GameObject> holder = spin->gameObject();

    float previous = 30;
    bool monotonic = true;
    // At 60 frames a second the rotation takes 180 frames. These 170 stop short of the end, and
    // the 15 after them pass it.
    for (int frame = 0; frame < 170; ++frame) {  // a little under three seconds
        StepFrames(1);
        const float z = wheel->transform()->LocalEulerAngles().z;
        // The angle is negative, so z may only fall. The small margin allows for float rounding.
        monotonic = monotonic && z <= previous + 1e-3f;
        previous = z;
    }
    EXPECT_TRUE(monotonic) << "always turning the same way";
    EXPECT_LT(previous, -900.0f) << "more than two and a half turns already";
    EXPECT_EQ(calls, 0);
    StepFrames(15);
    // The wheel ends on the angle itself, not on 30 - 1125 = -1095, and the value is not wrapped
    // into one turn.
    EXPECT_EQ(wheel->transform()->LocalEulerAngles(), Vector3(0, 0, -(360 * 3 + 45)));
    EXPECT_EQ(calls, 1);
    // The callback has run by now, but the holder is checked a frame later, since its destruction
    // need not be complete in the frame that reports the end.
    StepFrames(1);
    EXPECT_FALSE(holder) << "the Rotate object is gone";
}

TEST_F(HelpersTest, RotationWithoutCallbackStillEnds) {
    GameObject* wheel = GameObject::Create("Wheel");
    // Passing no callback must not stop the holder from removing itself; 200 frames are more than
    // the 180 the turn needs.
    Ref<GameObject> holder = RotationMode::AddRotationMode(wheel, 90, nullptr)->gameObject();
    StepFrames(200);
    EXPECT_FALSE(holder);
    EXPECT_EQ(wheel->transform()->LocalEulerAngles().z, 90);
}

TEST_F(HelpersTest, FollowerKeepsToItsTargetPlusTheOffsetWhileTheTargetIsActive) {
    GameObject* pen = GameObject::Create("picPen");
    GameObject* follower = GameObject::Create("Pen3D");
    auto* follow = follower->AddComponent<FollowerPos>();
    follow->off = {0.5f, -0.25f, 0};
    // Lets the component start, which sets the shared instance, and run a frame without a target.
    StepFrames(1);
    EXPECT_EQ(FollowerPos::instance.Get(), follow);
    EXPECT_EQ(follower->transform()->Position(), Vector3(0, 0, 0)) << "no target, no move";
    follow->target = pen->transform();
    pen->transform()->SetPosition({1, 2, 0});
    StepFrames(1);
    // Target plus offset: 1 + 0.5 and 2 - 0.25.
    EXPECT_EQ(follower->transform()->Position(), Vector3(1.5f, 1.75f, 0));
    pen->SetActive(false);
    // Moved after it was switched off. A follower that ignored the active state would go to (-2.5,
    // -0.25).
    pen->transform()->SetPosition({-3, 0, 0});
    StepFrames(1);
    EXPECT_EQ(follower->transform()->Position(), Vector3(1.5f, 1.75f, 0)) << "an inactive target is not followed";
    GameObject* second = GameObject::Create("another");
    auto* other = second->AddComponent<FollowerPos>();
    StepFrames(1);
    // A newer follower takes over the shared instance while the first one still exists.
    EXPECT_EQ(FollowerPos::instance.Get(), other) << "the last one that started";
}

TEST_F(HelpersTest, CamLogsTheCornerAngleAndKeepsTheViewFrame) {
    TestSupport::LogCatcher log;
    GameObject* go = GameObject::Create("GameCamera");
    go->transform()->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<Camera>();
    camera->orthographicSize = 5;
    auto* cam = go->AddComponent<Cam>();
    StepFrames(1);
    EXPECT_TRUE(log.Contains("Cam: angle between the bottom corners at depth"));
    const auto& frame = cam->Frame();
    // Corners 0 and 1 are the bottom pair and corner 2 is at the top, 5 units from the centre, as
    // the orthographic size says.
    EXPECT_NEAR(frame[0].y, -5, 1e-3);
    EXPECT_NEAR(frame[2].y, 5, 1e-3);
    EXPECT_NEAR(frame[0].x, -frame[1].x, 1e-3) << "symmetric about the camera";
    EXPECT_NEAR(frame[0].z, 0, 1e-3) << "taken at depth dis in front of the camera";
    // Directions from the camera to (-h, -5) and (h, -5), ten units ahead.
    const float h = frame[1].x;
    // The angle between the two directions from their dot product: -h*h + 25 + 100 over the
    // squared length h*h + 25 + 100, which both share. With h = 5 that is acos(100 / 150), about
    // 48.2 degrees.
    const float expected = std::acos((125 - h * h) / (125 + h * h)) * Rad2Deg;
    EXPECT_NEAR(cam->CornerAngle(), expected, 1e-2);
}

TEST_F(HelpersTest, ColourTweensRunFromStartToEndAfterTheirDelayAndRestartOnRequest) {
    GameObject* go = GameObject::Create("pic");
    auto* renderer = go->AddComponent<SpriteRenderer>();
    auto* tween = go->AddComponent<ObjTweenColor>();
    tween->from = Color(1, 1, 1, 1);
    tween->to = Color(0, 0, 1, 1);
    tween->duration = 0.5f;
    tween->delay = 0.25f;
    // Writes the start colour to the renderer at once, before a frame runs or the delay is over.
    tween->ResetToBeginning();
    EXPECT_EQ(renderer->color, Color(1, 1, 1, 1));
    StepFrames(12);  // 0.2 s: still waiting
    EXPECT_EQ(renderer->color, Color(1, 1, 1, 1));
    // Now 42 frames or 0.7 s in: 0.25 s of delay and 0.45 s of the 0.5 s run, so the tween is
    // under way but not done.
    StepFrames(30);
    EXPECT_GT(tween->Factor(), 0.0f);
    EXPECT_LT(tween->Factor(), 1.0f);
    StepFrames(30);
    EXPECT_TRUE(tween->IsFinished());
    EXPECT_EQ(renderer->color, Color(0, 0, 1, 1));
    tween->ResetToBeginning();
    EXPECT_EQ(renderer->color, Color(1, 1, 1, 1));
    // The direction is set first, because ResetToBeginning chooses the end it starts from by it.
    tween->PlayReverse();
    tween->ResetToBeginning();
    EXPECT_EQ(renderer->color, Color(0, 0, 1, 1)) << "reverse starts from the end value";
    StepFrames(60);
    EXPECT_EQ(renderer->color, Color(1, 1, 1, 1));

    tween->delay = 0;
    tween->duration = 0;
    // The tween still runs in reverse from above, so it has to be turned forward before the reset.
    tween->PlayForward();
    tween->ResetToBeginning();
    StepFrames(1);
    EXPECT_EQ(renderer->color, Color(0, 0, 1, 1)) << "no duration: the end value at once";
}

TEST_F(HelpersTest, TweenEasesKeepTheirEnds) {
    for (TweenEase ease : {TweenEase::Linear, TweenEase::OutQuad, TweenEase::OutBack}) {
        EXPECT_NEAR(ObjTween::Evaluate(ease, 0), 0, 1e-6);
        EXPECT_NEAR(ObjTween::Evaluate(ease, 1), 1, 1e-6);
    }
    EXPECT_GT(ObjTween::Evaluate(TweenEase::OutQuad, 0.5f), 0.5f) << "fast start, slow end";
    // The factor can leave the range 0 to 1 on the way, so code that uses it must not rely on that
    // range.
    EXPECT_GT(ObjTween::Evaluate(TweenEase::OutBack, 0.8f), 1.0f) << "overshoots before it settles";
}

TEST_F(HelpersTest, ColourTweenFieldsAreReadFromTemplates) {
    const auto t = Template::FromText("tween", R"({"components": [{"type": "SpriteRenderer"},
        {"type": "ObjTweenColor", "group": 2, "delay": 0.1, "duration": 0.4, "ease": "OutQuad", "from": "#FFFFFF", "to": "#3DA5F5"}]})");
    GameObject* go = t->Instantiate();
    ASSERT_NE(go, nullptr);
    auto* tween = go->GetComponent<ObjTweenColor>();
    EXPECT_EQ(tween->tweenGroup, 2);
    EXPECT_FLOAT_EQ(tween->delay, 0.1f);
    EXPECT_FLOAT_EQ(tween->duration, 0.4f);
    EXPECT_EQ(tween->ease, TweenEase::OutQuad);
    // Two hex digits per channel divided by 255; a colour without alpha digits is opaque.
    EXPECT_EQ(tween->to, Color(0x3D / 255.0f, 0xA5 / 255.0f, 0xF5 / 255.0f, 1));
    // An unknown ease and a negative duration are reported by Validate as a text, where an empty
    // text means no complaint. FromText itself still returns the template.
    for (const char* bad : {R"({"type": "ObjTweenColor", "ease": "Bounce"})", R"({"type": "ObjTweenColor", "duration": -1})"}) {
        const auto broken = Template::FromText("bad", std::string(R"({"components": [)") + bad + "]}");
        EXPECT_NE(broken->Validate(), "") << bad;
    }
}

}  // namespace

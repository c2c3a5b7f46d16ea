// UI tweens (delay, duration, ease, forward, reverse, reset, styles, groups) and the
// rotation helper used by the lucky wheel.
#include <gtest/gtest.h>

#include <memory>

#include "UiTestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Ease.h"
#include "engine/ui/TransformTween.h"
#include "engine/ui/UITween.h"

using namespace Engine;

namespace {

class Tweens : public UiTest::CanvasFixture {
protected:
    // Adds the tween switched off, so no frame can advance it while its fields are being set;
    // PlayForward or PlayReverse starts it. Each call adds another component, so one object can
    // carry several.
    UITween* ScaleTween(Transform* on, float delay, float duration) {
        auto* tween = on->gameObject()->AddComponent<UITween>();
        tween->SetEnabled(false);
        tween->kind = UITween::Kind::Scale;
        tween->from = {0, 0, 1};
        tween->to = {1, 1, 1};
        tween->delay = delay;
        tween->duration = duration;
        return tween;
    }
    static constexpr float dt = 1.0f / 50.0f;  // 20 ms frames keep the sums exact enough
};

// Frames add up over the test: 24 make 0.48 s, 50 make 1.0 s, which is 0.5 s past the delay and
// half the duration, and 76 make 1.52 s, just past the end at 1.5 s.
TEST_F(Tweens, AScaleTweenWaitsItsDelayThenRunsItsDuration) {
    Image* picture = Panel("finger", CanvasRect(), {0, 0}, {100, 100});
    UITween* tween = ScaleTween(picture->transform(), 0.5f, 1.0f);
    int finished = 0;
    tween->onFinished.AddListener([&] { ++finished; });
    tween->ResetToBeginning();
    EXPECT_EQ(picture->transform()->LocalScale(), Vector3(0, 0, 1));  // the start value shows at once
    tween->PlayForward();
    StepFrames(24, dt);  // 0.48 s: still waiting
    EXPECT_EQ(picture->transform()->LocalScale(), Vector3(0, 0, 1));
    StepFrames(26, dt);  // 1.0 s: half-way
    EXPECT_NEAR(picture->transform()->LocalScale().x, 0.5f, 0.03f);
    StepFrames(26, dt);  // past 1.5 s: done
    EXPECT_EQ(picture->transform()->LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tween->Enabled());
    // More frames after the end: a finished tween has switched itself off and must not call its
    // listeners again.
    StepFrames(20, dt);
    EXPECT_EQ(finished, 1);
}

TEST_F(Tweens, ReverseRunsBackAndResetStartsOver) {
    Image* picture = Panel("button", CanvasRect(), {0, 0}, {100, 100});
    UITween* tween = ScaleTween(picture->transform(), 0, 0.5f);
    tween->ease = Ease::OutBack;
    tween->PlayForward();
    // 30 frames are 0.6 s, enough for the whole 0.5 s; the same holds for the way back.
    StepFrames(30, dt);
    EXPECT_EQ(picture->transform()->LocalScale(), Vector3(1, 1, 1));
    tween->PlayReverse();
    StepFrames(30, dt);
    EXPECT_EQ(picture->transform()->LocalScale(), Vector3(0, 0, 1));
    EXPECT_FALSE(tween->IsForward());
    tween->PlayForward();
    // Reset comes after PlayForward, so the direction is forward again. It sets the factor to 0
    // without stopping the tween, which is why five more frames move the scale.
    tween->ResetToBeginning();
    EXPECT_FLOAT_EQ(tween->Factor(), 0);
    StepFrames(5, dt);
    EXPECT_GT(picture->transform()->LocalScale().x, 0);
    EXPECT_LT(picture->transform()->LocalScale().x, 1.2f);  // OutBack overshoots a little at most
}

// PlayForward is not called here: a tween that is added and left enabled runs by itself. Position
// and colour tweens share one object and run side by side, both done after 0.6 s.
TEST_F(Tweens, PositionAlphaAndColourTweens) {
    Image* picture = Panel("coin", CanvasRect(), {0, 0}, {100, 100});
    auto* move = picture->gameObject()->AddComponent<UITween>();
    move->kind = UITween::Kind::Position;
    move->from = {0, 0, 0};
    move->to = {0, 400, 0};
    move->duration = 0.4f;
    auto* tint = picture->gameObject()->AddComponent<UITween>();
    tint->kind = UITween::Kind::Color;
    tint->fromColor = Color::White();
    tint->toColor = Color::Red();
    tint->duration = 0.4f;
    StepFrames(30, dt);
    UiTest::ExpectNear(static_cast<RectTransform*>(picture->transform())->AnchoredPosition(), {0, 400});
    EXPECT_EQ(picture->color, Color::Red());

    // The alpha tween drives the CanvasGroup on the same object, not the image's own colour.
    auto* group = picture->gameObject()->AddComponent<CanvasGroup>();
    auto* fade = picture->gameObject()->AddComponent<UITween>();
    fade->kind = UITween::Kind::Alpha;
    fade->fromAlpha = 1;
    fade->toAlpha = 0;
    fade->duration = 0.2f;
    StepFrames(15, dt);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

// After 25 frames the tween is at its end; 12 more are 0.24 s of the 0.5 s way back, so the scale
// is 1 - 0.48 = 0.52.
TEST_F(Tweens, LoopAndPingPongKeepGoing) {
    Image* picture = Panel("hint", CanvasRect(), {0, 0}, {100, 100});
    UITween* tween = ScaleTween(picture->transform(), 0, 0.5f);
    tween->style = UITween::Style::PingPong;
    tween->PlayForward();
    StepFrames(25, dt);  // forward to the end
    StepFrames(12, dt);  // and half-way back
    EXPECT_NEAR(picture->transform()->LocalScale().x, 0.52f, 0.05f);
    EXPECT_TRUE(tween->Enabled());
    // The style is changed while the tween runs. 200 frames are 4 s, eight times the duration, and
    // a looping tween must still be enabled after them.
    tween->style = UITween::Style::Loop;
    StepFrames(200, dt);
    EXPECT_TRUE(tween->Enabled());
}

// The search covers the given object and what lies below it: group 1 has one tween on `a` and one
// on its child `b`. The other tween on `b` belongs to group 2 and is left out. A null object gives
// an empty list.
TEST_F(Tweens, GroupsPickTheTweensOfOneEffect) {
    Image* a = Panel("a", CanvasRect(), {0, 0}, {100, 100});
    Image* b = Panel("b", a->transform(), {0, 0}, {100, 100});
    ScaleTween(a->transform(), 0, 1)->group = 1;
    ScaleTween(b->transform(), 0, 1)->group = 2;
    ScaleTween(b->transform(), 0, 1)->group = 1;
    EXPECT_EQ(UITween::InGroup(a->gameObject(), 1).size(), 2u);
    EXPECT_EQ(UITween::InGroup(a->gameObject(), 2).size(), 1u);
    EXPECT_TRUE(UITween::InGroup(nullptr, 1).empty());
}

TEST_F(Tweens, TheWheelTurnsElevenTimesAndStopsOnItsSector) {
    Image* wheel = Panel("GroupRotate", CanvasRect(), {0, 0}, {400, 400});
    GameObject* host = GameObject::Create("Rotate");
    int done = 0;
    // The target is -(3960 - 120) = -3840 degrees, where 3960 is eleven full turns. The angle must
    // be kept as written and not wrapped into 0..360, or the checks below fail. The tween
    // component lives on `host`, not on the wheel.
    TransformTween::RotateTo(wheel->transform(), {0, 0, -(3960 - 60 * 2)}, 3.0f, [&] { ++done; }, TransformTween::DefaultEase, host);
    StepFrames(75, dt);  // half the time: OutQuad is three quarters of the way
    // 75 frames are 1.5 of 3 s; OutQuad gives 1 - 0.5 * 0.5 = 0.75 there, which is -2880 degrees.
    EXPECT_NEAR(wheel->transform()->LocalEulerAngles().z, -3840 * 0.75f, 5);
    StepFrames(76, dt);
    EXPECT_FLOAT_EQ(wheel->transform()->LocalEulerAngles().z, -3840);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(host->GetComponent<TransformTween>(), nullptr);  // gone when done
    StepFrames(10, dt);
    EXPECT_EQ(done, 1);
}

// The wheel goes after 0.1 s while the host stays. The 60 frames that follow run past the full
// second, so a callback that was still going to come would have been counted; the component must
// leave the host all the same.
TEST_F(Tweens, ATweenWhoseTargetIsGoneEndsQuietly) {
    Image* wheel = Panel("GroupRotate", CanvasRect(), {0, 0}, {400, 400});
    GameObject* host = GameObject::Create("Rotate");
    int done = 0;
    TransformTween::RotateTo(wheel->transform(), {0, 0, 720}, 1.0f, [&] { ++done; }, Ease::Linear, host);
    StepFrames(5, dt);
    DestroyImmediate(wheel->gameObject());
    StepFrames(60, dt);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(host->GetComponent<TransformTween>(), nullptr);
}

// The exact ends matter to every curve, also to those that overshoot or bounce on the way, since a
// tween rests on the value at 1.
TEST(EaseCurves, StartAtZeroEndAtOneAndParseByName) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack, Ease::OutBounce, Ease::InOutCubic, Ease::OutElastic}) {
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5f);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5f);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    Ease parsed = Ease::Linear;
    EXPECT_TRUE(ParseEase("OutBack", parsed));
    EXPECT_EQ(parsed, Ease::OutBack);
    // Names are matched with their capitals; a name that is not known is reported by the return
    // value.
    EXPECT_FALSE(ParseEase("outback", parsed));
}

}  // namespace

/*
 * Moves a progress factor between 0 and 1 each frame and writes the eased result to a transform, a
 * canvas group or graphics. Update counts down the delay, steps the factor by direction, applies
 * the style at the ends and hands the factor to Sample. Play sets just the direction and the
 * enabled state, so a run from the start also needs ResetToBeginning, called once the direction is
 * right.
 */
#include "engine/ui/UITween.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

UITween::Kind ReadKind(FieldReader& f) {
    const std::string v = f.String("tween", "Scale");
    if (v == "Scale") return UITween::Kind::Scale;
    if (v == "Position") return UITween::Kind::Position;
    if (v == "Rotation") return UITween::Kind::Rotation;
    if (v == "Alpha") return UITween::Kind::Alpha;
    if (v == "Color") return UITween::Kind::Color;
    f.Fail("tween", "expected Scale, Position, Rotation, Alpha or Color");
}

UITween::Style ReadStyle(FieldReader& f) {
    const std::string v = f.String("style", "Once");
    if (v == "Once") return UITween::Style::Once;
    if (v == "Loop") return UITween::Style::Loop;
    if (v == "PingPong") return UITween::Style::PingPong;
    f.Fail("style", "expected Once, Loop or PingPong");
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(UITween, [](UITween& t, FieldReader& f) {
    // The kind comes first because it decides how "from" and "to" are read: as numbers, colours or
    // vectors.
    t.kind = ReadKind(f);
    switch (t.kind) {
        case UITween::Kind::Alpha:
            t.fromAlpha = f.Float("from", t.fromAlpha);
            t.toAlpha = f.Float("to", t.toAlpha);
            break;
        case UITween::Kind::Color:
            t.fromColor = f.ColorValue("from", t.fromColor);
            t.toColor = f.ColorValue("to", t.toColor);
            break;
        default:
            t.from = f.Vector3Value("from", t.from);
            t.to = f.Vector3Value("to", t.to);
            break;
    }
    t.group = f.Int("group", t.group);
    t.delay = f.Float("delay", t.delay);
    t.duration = f.Float("duration", t.duration);
    if (f.Has("ease")) {
        const std::string e = f.String("ease", "");
        if (!ParseEase(e, t.ease)) f.Fail("ease", "unknown ease \"" + e + "\"");
    }
    t.style = ReadStyle(f);
    t.ignoreTimeScale = f.Bool("ignoreTimeScale", t.ignoreTimeScale);
});

void UITween::Play(bool forward) {
    // The factor is kept, so reversing at 0.4 heads back from 0.4 without a jump. The delay is not
    // counted again either, unless ResetToBeginning cleared started.
    direction = forward ? 1.0f : -1.0f;
    SetEnabled(true);
}

void UITween::ResetToBeginning() {
    started = false;
    // Depends on the direction: a reverse run begins at 1, so resetting before turning the
    // direction round would show the wrong end.
    factor = direction > 0 ? 0.0f : 1.0f;
    Sample(factor);
}

void UITween::Sample(float f) {
    const float t = Evaluate(ease, f);
    GameObject* go = gameObject();
    if (!go) return;
    switch (kind) {
        case Kind::Scale: transform()->SetLocalScale(Vector3::Lerp(from, to, t)); break;
        case Kind::Rotation: transform()->SetLocalEulerAngles(Vector3::Lerp(from, to, t)); break;
        case Kind::Position: {
            const Vector3 p = Vector3::Lerp(from, to, t);
            if (auto* rt = dynamic_cast<RectTransform*>(transform())) {
                rt->SetAnchoredPosition({p.x, p.y});
            } else {
                transform()->SetLocalPosition(p);
            }
            break;
        }
        case Kind::Alpha: {
            const float a = Lerp(fromAlpha, toAlpha, t);
            // A canvas group takes precedence, and the graphics then keep their own alpha.
            if (auto* group = go->GetComponent<CanvasGroup>()) {
                group->alpha = a;
            } else {
                for (Graphic* g : go->GetComponents<Graphic>()) g->color.a = a;
            }
            break;
        }
        case Kind::Color: {
            const Color c = Color::Lerp(fromColor, toColor, t);
            for (Graphic* g : go->GetComponents<Graphic>()) g->color = c;
            break;
        }
    }
}

void UITween::Update() {
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime;
    if (!started) {
        // The delay is picked up on the first update, so changing it after a reset but before that
        // still counts.
        started = true;
        delayLeft = delay;
    }
    if (delayLeft > 0) {
        // With 0.1 seconds left and a frame of 0.15, the code falls through and 0.05 is played. A
        // frame that exactly uses up the delay plays nothing yet.
        if (dt <= delayLeft) {
            delayLeft -= dt;
            return;
        }
        dt -= delayLeft;  // the rest of this frame already plays
        delayLeft = 0;
    }
    // Without a duration, one step covers the whole way and avoids dividing by zero.
    const float step = duration > 0 ? dt / duration : 1.0f;
    factor += direction * step;
    bool finished = false;
    switch (style) {
        case Style::Once:
            if (factor >= 1 || factor <= 0) {
                // Cuts the overshoot, so the last sample shows the exact end value: 1.04 becomes
                // 1.
                factor = Clamp01(factor);
                finished = true;
            }
            break;
        case Style::Loop:
            // Keeps the overshoot so the loop's pace doesn't depend on the frame rate: 1.25 goes
            // on at 0.25.
            if (factor > 1) factor -= std::floor(factor);
            // The same for reverse runs: -0.25 + 1 goes on at 0.75.
            if (factor < 0) factor += std::ceil(-factor);
            break;
        case Style::PingPong:
            if (factor > 1) {
                // Reflects the overshoot: 1.1 becomes 0.9, now heading back.
                factor = 2 - factor;
                direction = -direction;
            } else if (factor < 0) {
                factor = -factor;
                direction = -direction;
            }
            break;
    }
    Sample(factor);
    if (finished) {
        // Disabled before the listeners run, so one that calls Play leaves the tween enabled.
        SetEnabled(false);
        onFinished.Invoke();
    }
}

std::vector<UITween*> UITween::InGroup(GameObject* root, int group) {
    std::vector<UITween*> found;
    if (!root) return found;
    for (UITween* t : root->GetComponentsInChildren<UITween>()) {
        // The list points at the components without owning them; a missing root gives an empty
        // list.
        if (t->group == group) found.push_back(t);
    }
    return found;
}

}  // namespace Engine

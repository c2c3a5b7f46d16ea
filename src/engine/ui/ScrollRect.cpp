/*
 * Scrolls a content rectangle behind a viewport by changing its anchored position. Drag events
 * place the content directly under the finger, while LateUpdate measures its speed during the drag
 * and, once the finger is up, lets it glide or spring back. CalculateOffset serves both: it
 * compares content and view in the viewport's local units and says how far the content must move
 * to cover the view again. Listeners are told of a new position only at the end of LateUpdate,
 * whatever caused it.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

ScrollRect::MovementType ReadMovement(FieldReader& f) {
    const std::string v = f.String("movementType", "Elastic");
    if (v == "Elastic") return ScrollRect::MovementType::Elastic;
    if (v == "Clamped") return ScrollRect::MovementType::Clamped;
    if (v == "Unrestricted") return ScrollRect::MovementType::Unrestricted;
    f.Fail("movementType", "expected Elastic, Clamped or Unrestricted");
}

// Dragging past an edge moves less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    // The result grows towards viewSize without reaching it: in a view of 500, a pull of 100 past
    // the edge shows as about 49.5.
    if (viewSize <= 0) return 0;
    const float sign = overStretching < 0 ? -1.0f : 1.0f;
    return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * sign;
}

// Moves towards the target like a damped spring and carries the speed between frames in velocity,
// so a glide that crosses an edge turns back without a jerk. The lower limit on smoothTime keeps
// the division valid for an elasticity of zero.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    if ((target - current > 0) == (output > target)) {  // never overshoot
        output = target;
        velocity = 0;
    }
    return output;
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(ScrollRect, [](ScrollRect& s, FieldReader& f) {
    // An object whose transform is no RectTransform leaves the reference null; without content
    // nothing scrolls, and without a viewport this object's own rectangle is used.
    f.ObjectReference("content", [&s](GameObject* go) { s.content = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr; });
    f.ObjectReference("viewport", [&s](GameObject* go) { s.viewport = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr; });
    s.horizontal = f.Bool("horizontal", s.horizontal);
    s.vertical = f.Bool("vertical", s.vertical);
    s.movementType = ReadMovement(f);
    s.elasticity = f.Float("elasticity", s.elasticity);
    s.inertia = f.Bool("inertia", s.inertia);
    s.decelerationRate = f.Float("decelerationRate", s.decelerationRate);
});

RectTransform* ScrollRect::ViewportRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const RectTransform* view = ViewportRect();
    if (!view) return {};
    const Rect r = view->rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    const RectTransform* view = ViewportRect();
    const RectTransform* c = content.Get();
    if (!view || !c) return {};
    Vector2 corners[4];
    c->GetWorldCorners(corners);
    // Starts from a real corner rather than zero, which would stretch the box to the view's pivot.
    Bounds b{view->WorldToLocal(corners[0]), view->WorldToLocal(corners[0])};
    for (const Vector2& w : corners) {
        const Vector2 p = view->WorldToLocal(w);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view counts as the view's size, placed by its pivot.
    const Bounds view_ = ViewBounds();
    const Vector2 viewSize = view_.max - view_.min;
    const Vector2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float& lo = axis == 0 ? b.min.x : b.min.y;
        float& hi = axis == 0 ? b.max.x : b.max.y;
        const float size = hi - lo, wanted = axis == 0 ? viewSize.x : viewSize.y;
        if (size < wanted) {
            const float p = axis == 0 ? pivot.x : pivot.y;
            const float grow = wanted - size;
            // Content 300 tall in a view of 500 grows by 200; with pivot y at 1 all of it goes
            // below, so content at the top counts as in place.
            lo -= grow * p;
            hi += grow * (1 - p);
        }
    }
    return b;
}

// Returns the correction needed after the content has moved by delta, zero where it still covers
// the view. A content top 30 below the view's top gives an offset of 30 up. ContentBounds makes
// the content at least as large as the view, so an axis has a gap on one side at most.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    const Bounds view = ViewBounds();
    Bounds c = ContentBounds();
    c.min += delta;
    c.max += delta;
    if (horizontal) {
        if (c.min.x > view.min.x) {
            offset.x = view.min.x - c.min.x;
        } else if (c.max.x < view.max.x) {
            offset.x = view.max.x - c.max.x;
        }
    }
    if (vertical) {
        if (c.max.y < view.max.y) {
            offset.y = view.max.y - c.max.y;
        } else if (c.min.y > view.min.y) {
            offset.y = view.min.y - c.min.y;
        }
    }
    return offset;
}

// Anchored positions are measured in the parent's units, so the finger's movement has to be too,
// or a scaled canvas would make the content run ahead or lag behind.
Vector2 ScrollRect::PointerInContentParent(Vector2 screen) const {
    const RectTransform* c = content.Get();
    const auto* parent = c ? dynamic_cast<const RectTransform*>(c->Parent()) : nullptr;
    if (parent) return parent->WorldToLocal(screen);
    return screen;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 now = c->AnchoredPosition();
    // An axis that does not scroll keeps its present value, so callers may pass a full position.
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position == now) return;
    c->SetAnchoredPosition(position);
    c->UpdateLayout();
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
    if (!content) return;
    dragging = true;
    velocity = {};
    // From where the finger went down, so the content stays under the finger.
    pointerStart = PointerInContentParent(data.pressPosition);
    contentStart = content->AnchoredPosition();
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    if (!dragging || !content) return;
    const Vector2 pointer = PointerInContentParent(data.position);
    // Counted from the start of the drag instead of adding up deltas, so the content returns to
    // its place when the finger does.
    Vector2 position = contentStart + (pointer - pointerStart);
    const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Bounds view = ViewBounds();
        // The offset has already put the content at the edge; this gives back part of the
        // overshoot. An offset of -100 in a view of 500 leaves the content about 49.5 past the
        // edge.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.max.x - view.min.x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.max.y - view.min.y);
    }
    SetContentAnchoredPosition(position);
}

// The velocity is left as LateUpdate last measured it, and becomes the speed of the glide.
void ScrollRect::OnEndDrag(const PointerEventData&) { dragging = false; }

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime;
    const Vector2 offset = CalculateOffset({});
    Vector2 position = c->AnchoredPosition();
    if (!dragging && (offset != Vector2{} || velocity != Vector2{}) && dt > 0) {
        for (int axis = 0; axis < 2; ++axis) {
            if (axis == 0 ? !horizontal : !vertical) continue;
            float& p = axis == 0 ? position.x : position.y;
            float& v = axis == 0 ? velocity.x : velocity.y;
            const float off = axis == 0 ? offset.x : offset.y;
            if (movementType == MovementType::Elastic && off != 0) {
                // Aims at the edge itself, as off is the remaining distance to it.
                p = SmoothDamp(p, p + off, v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, whatever the frame
                // rate: at 0.1, a speed of 1000 falls to 100. Below 1 the glide is stopped, as it
                // would otherwise never quite end.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                p += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Placed first, because the offset is then measured from where the content really is.
            SetContentAnchoredPosition(position);
            position += CalculateOffset({});
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging && inertia && dt > 0 && hasPrevious) {
        const Vector2 now = c->AnchoredPosition();
        const Vector2 fresh = (now - previousPosition) / dt;
        // Blends in about a sixth of the new speed per frame at 60 frames a second, which evens
        // out jumps. A finger held still gives a fresh speed of zero, so the velocity dies down
        // before release.
        velocity = Vector2::Lerp(velocity, fresh, std::min(1.0f, dt * 10));
    }
    previousPosition = c->AnchoredPosition();
    hasPrevious = true;
    Notify();
}

// 0 is the left or bottom end, 1 the right or top. For a view from 0 to 500 and content from -300
// to 700, 500 are hidden and y is 300 / 500 = 0.6. When nothing is hidden the division is skipped
// and the result is left and top.
Vector2 ScrollRect::NormalizedPosition() const {
    const Bounds view = ViewBounds();
    const Bounds c = ContentBounds();
    Vector2 n{};
    const float hidden[2] = {(c.max.x - c.min.x) - (view.max.x - view.min.x), (c.max.y - c.min.y) - (view.max.y - view.min.y)};
    n.x = hidden[0] > 0.001f ? (view.min.x - c.min.x) / hidden[0] : 0;
    n.y = hidden[1] > 0.001f ? (view.min.y - c.min.y) / hidden[1] : 1;
    return n;
}

// Finds where the content's lower edge must lie and moves it by the difference: in the same case,
// y = 1 asks for -500, a move of -200. Values outside 0 to 1 are not limited here. Any glide is
// stopped, or it would carry the content on from the new place.
void ScrollRect::SetNormalizedPosition(Vector2 value) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Bounds view = ViewBounds();
    const Bounds b = ContentBounds();
    const float hiddenX = (b.max.x - b.min.x) - (view.max.x - view.min.x);
    const float hiddenY = (b.max.y - b.min.y) - (view.max.y - view.min.y);
    Vector2 p = c->AnchoredPosition();
    // Content moves opposite to the view: more hidden below means a higher content.
    if (horizontal && hiddenX > 0) p.x += (view.min.x - hiddenX * value.x) - b.min.x;
    if (vertical && hiddenY > 0) p.y += (view.min.y - hiddenY * value.y) - b.min.y;
    SetContentAnchoredPosition(p);
    velocity = {};
}

void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedPosition({NormalizedPosition().x, value}); }

void ScrollRect::Notify() {
    const Vector2 n = NormalizedPosition();
    if (n == lastNotified) return;
    // Stored before the call, so a listener that moves the content is compared with what it was
    // told and hears of the change in the next LateUpdate.
    lastNotified = n;
    onValueChanged.Invoke(n);
}

}  // namespace Engine

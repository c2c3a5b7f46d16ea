/*
 * Keeps a number inside a range and shows it by moving the anchors of a fill and a handle. Value
 * changes from loading, code or touch end in Set, which clamps, stores, updates the visuals and
 * then, if asked, tells the listeners. Touches go the other way first: a screen point becomes a
 * 0..1 share of the area, then a value. Loading stays silent, and Awake places the visuals from
 * whatever value is held by then.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {
Slider::Direction ReadDirection(FieldReader& f) {
    const std::string v = f.String("direction", "LeftToRight");
    if (v == "LeftToRight") return Slider::Direction::LeftToRight;
    if (v == "RightToLeft") return Slider::Direction::RightToLeft;
    if (v == "BottomToTop") return Slider::Direction::BottomToTop;
    if (v == "TopToBottom") return Slider::Direction::TopToBottom;
    f.Fail("direction", "expected LeftToRight, RightToLeft, BottomToTop or TopToBottom");
}
bool Reversed(Slider::Direction d) { return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom; }
bool Vertical(Slider::Direction d) { return d == Slider::Direction::BottomToTop || d == Slider::Direction::TopToBottom; }
}  // namespace

INKBLOOM_REGISTER_COMPONENT(Slider, [](Slider& s, FieldReader& f) {
    // The range and the rounding must be in place before the value is read, because setting a
    // value clamps it at once: 5 loaded against the default 0..1 would be cut to 1, even if the
    // range became 0..10 afterwards.
    s.SetRange(f.Float("minValue", s.MinValue()), f.Float("maxValue", s.MaxValue()));
    s.SetWholeNumbers(f.Bool("wholeNumbers", s.WholeNumbers()));
    s.direction = ReadDirection(f);
    s.interactable = f.Bool("interactable", s.interactable);
    s.SetValueWithoutNotify(f.Float("value", s.Value()));
    f.ObjectReference("fillRect", [&s](GameObject* go) {
        s.fillRect = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
    });
    f.ObjectReference("handleRect", [&s](GameObject* go) {
        s.handleRect = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
    });
});

void Slider::SetRange(float min, float max) {
    minValue = min;
    maxValue = max;
    // Pulls the held value into the new limits. Listeners are not told, even when this changes it.
    Set(value, false);
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers = v;
    Set(value, false);
}

float Slider::Clamp(float v) const {
    // The limits may be given in descending order, but std::clamp requires the lower one first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    const float clamped = Clamp(v);
    const bool changed = clamped != value;
    value = clamped;
    // Without an object the value is just stored.
    if (gameObject()) UpdateVisuals();
    // Runs last, so a listener that reads Value() gets the new value, and one that sets the same
    // value again causes no further call.
    if (changed && notify) onValueChanged.Invoke(value);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero below.
    if (maxValue == minValue) return 0;
    // A descending range works too, as both signs cancel: value 7 in 10..0 gives -3 / -10 = 0.3.
    return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(Lerp(minValue, maxValue, Clamp01(n))); }

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    const bool vertical = Vertical(direction), reversed = Reversed(direction);
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 min{0, 0}, max{1, 1};
        float& lo = vertical ? min.y : min.x;
        float& hi = vertical ? max.y : max.x;
        // At 0.3 the fill spans 0..0.3 of its parent, or 0.7..1 when reversed, so it grows from
        // the opposite edge.
        if (reversed) {
            lo = 1 - n;
        } else {
            hi = n;
        }
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        // Both anchors get the same position along the axis, so the handle moves without being
        // stretched that way; across the axis it keeps the full span.
        const float at = reversed ? 1 - n : n;
        Vector2 min{0, 0}, max{1, 1};
        (vertical ? min.y : min.x) = at;
        (vertical ? max.y : max.x) = at;
        handle->SetAnchors(min, max);
    }
}

void Slider::SetFromPointer(Vector2 screen) {
    if (!interactable || !CanvasGroup::AllowsInteraction(gameObject())) return;
    // The area the fill (or the handle) moves in: its parent, else the slider itself.
    const RectTransform* area = nullptr;
    if (RectTransform* fill = fillRect.Get()) area = dynamic_cast<const RectTransform*>(fill->Parent());
    if (!area) {
        if (RectTransform* handle = handleRect.Get()) area = dynamic_cast<const RectTransform*>(handle->Parent());
    }
    if (!area) area = dynamic_cast<const RectTransform*>(transform());
    if (!area) return;
    const Rect r = area->rect();
    const Vector2 local = area->WorldToLocal(screen);
    const bool vertical = Vertical(direction);
    const float extent = vertical ? r.height : r.width;
    if (extent <= 0) return;
    // The rectangle's origin need not be zero: with x -100 and width 200, a local x of 50 gives
    // 150 / 200 = 0.75, or 0.25 reversed. A drag beyond the area gives a share outside 0..1, which
    // SetNormalizedValue clamps.
    float n = vertical ? (local.y - r.y) / r.height : (local.x - r.x) / r.width;
    if (Reversed(direction)) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& data) { SetFromPointer(data.position); }
void Slider::OnDrag(const PointerEventData& data) { SetFromPointer(data.position); }

void Slider::Awake() { UpdateVisuals(); }

}  // namespace Engine

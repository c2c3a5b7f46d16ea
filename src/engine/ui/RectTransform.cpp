/*
 * Works out a UI rectangle from its parent's rectangle and keeps the base transform's local
 * position in step with it. Setters of anchors, pivot, size and position go through Changed, which
 * brings the rectangles above up to date first and then this one; a rectangle that comes out
 * different lays out its children in turn. Local and anchored position describe the same place, so
 * a write to either is carried over to the other. The cached state is mutable because a plain read
 * can trigger a layout.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"

namespace Engine {
namespace {

Vector2 Times(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

const bool transformKindRegistered = [] {
    ComponentRegistry::RegisterTransform("RectTransform", [] { return std::make_unique<RectTransform>(); });
    return true;
}();

}  // namespace

INKBLOOM_REGISTER_COMPONENT(RectTransform, [](RectTransform& t, FieldReader& f) {
    t.SetLocalPosition(f.Vector3Value("localPosition", t.LocalPosition()));
    t.SetLocalEulerAngles(f.Vector3Value("localEulerAngles", t.LocalEulerAngles()));
    t.SetLocalScale(f.Vector3Value("localScale", t.LocalScale()));
    t.SetAnchorMin(f.Vector2Value("anchorMin", t.AnchorMin()));
    t.SetAnchorMax(f.Vector2Value("anchorMax", t.AnchorMax()));
    t.SetPivot(f.Vector2Value("pivot", t.Pivot()));
    t.SetSizeDelta(f.Vector2Value("sizeDelta", t.SizeDelta()));
    // Set only when given: the fallback here is zero, which would otherwise replace the anchored
    // position the element already has.
    if (f.Has("anchoredPosition")) t.SetAnchoredPosition(f.Vector2Value("anchoredPosition", {}));
    // Offsets last: they are read against the anchors and pivot given above.
    if (f.Has("offsetMin")) t.SetOffsetMin(f.Vector2Value("offsetMin", {}));
    if (f.Has("offsetMax")) t.SetOffsetMax(f.Vector2Value("offsetMax", {}));
});

RectTransform::~RectTransform() = default;

void RectTransform::SetAnchorMin(Vector2 value) {
    anchorMin = value;
    Changed();
}
void RectTransform::SetAnchorMax(Vector2 value) {
    anchorMax = value;
    Changed();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
    Changed();
}
void RectTransform::SetPivot(Vector2 value) {
    pivot = value;
    Changed();
}
Vector2 RectTransform::AnchoredPosition() const {
    if (localSetFromOutside || driver) UpdateLayout();
    return anchoredPosition;
}
void RectTransform::SetAnchoredPosition(Vector2 value) {
    anchoredPosition = value;
    localSetFromOutside = false;  // the later write wins
    Changed();
}
Vector2 RectTransform::SizeDelta() const {
    if (driver) UpdateLayoutFromParent();  // the canvas's size follows the screen
    return sizeDelta;
}

void RectTransform::SetSizeDelta(Vector2 value) {
    sizeDelta = value;
    Changed();
}

Vector2 RectTransform::OffsetMin() const { return AnchoredPosition() - Times(sizeDelta, pivot); }
Vector2 RectTransform::OffsetMax() const { return AnchoredPosition() + Times(sizeDelta, Vector2{1, 1} - pivot); }

// Moves the lower-left corner by the change and shares it between size and position so that the
// upper-right corner stays. With pivot 0.5, sizeDelta 100 and position 0 the offsets are -50 and
// 50; setting the minimum to -30 gives a change of 20, sizeDelta 80 and position 10, and the
// maximum is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 change = value - OffsetMin();
    sizeDelta -= change;
    anchoredPosition = AnchoredPosition() + Times(change, Vector2{1, 1} - pivot);
    Changed();
}
void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 change = value - OffsetMax();
    sizeDelta += change;
    anchoredPosition = AnchoredPosition() + Times(change, pivot);
    Changed();
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {};
    anchoredPosition = {};
    localSetFromOutside = false;
    Changed();
}

// Takes off what the anchors already span: in a parent 400 wide with anchors 0 to 1, a size of 360
// gives a sizeDelta of -40. Without a rectangle as parent the span is zero and sizeDelta is the
// size itself.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const auto* parentRect = dynamic_cast<const RectTransform*>(Parent());
    Vector2 parentSize{};
    if (parentRect) parentSize = parentRect->Size();
    if (axis == Axis::Horizontal) {
        sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    } else {
        sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
    }
    Changed();
}

Rect RectTransform::rect() const {
    UpdateLayout();
    return cachedRect;
}

Vector2 RectTransform::Size() const {
    const Rect r = rect();
    return {r.width, r.height};
}

void RectTransform::GetWorldCorners(Vector2 (&corners)[4]) const {
    // Must come before the matrix is read, since the layout may still move this element or its
    // parents.
    const Rect r = rect();
    const Matrix3x4& m = LocalToWorldMatrix();
    corners[0] = m.MultiplyPoint({r.x, r.y, 0});
    corners[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
    corners[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    corners[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

Rect RectTransform::WorldBounds() const {
    Vector2 c[4];
    GetWorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vector2& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vector2 RectTransform::WorldToLocal(Vector2 point) const {
    UpdateLayout();
    return InverseTransformPoint({point.x, point.y, Position().z});
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const {
    const Rect r = rect();
    const Vector2 local = WorldToLocal(point);
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

// Only marks the layout as stale; the new driver is first asked when the rectangle is next read or
// changed.
void RectTransform::SetLayoutDriver(LayoutDriver* value) {
    driver = value;
    MarkLayoutDirty();
}

void RectTransform::Changed() {
    layoutDirty = true;
    UpdateLayout();
}

// Calls Recompute directly rather than UpdateLayout, because this rectangle is already current and
// climbing again would be wasted. The walk goes deeper only where a child's own rectangle changes,
// so children of a fixed-size element are left alone.
void RectTransform::RelayoutChildren() const {
    for (Transform* child : Children()) {
        if (auto* rt = dynamic_cast<RectTransform*>(child)) {
            rt->layoutDirty = true;
            rt->layoutParent = this;
            rt->Recompute();
        }
    }
}

void RectTransform::UpdateLayout() const {
    if (const auto* parentRect = dynamic_cast<const RectTransform*>(Parent())) parentRect->UpdateLayout();
    UpdateLayoutFromParent();
}

void RectTransform::UpdateLayoutFromParent() const {
    // Runs before the dirty check so that its changes are laid out in this same pass. The setters
    // a driver may call lead back here through Changed, so a driver must stop setting values once
    // they already match.
    if (driver) driver->DriveLayout(const_cast<RectTransform&>(*this));
    if (Parent() != layoutParent) {
        layoutParent = Parent();
        layoutDirty = true;
    }
    if (layoutDirty) Recompute();
}

// Needs the parent's cachedRect to be current. For a parent 400 by 300 with a centred pivot,
// anchors (0, 1) to (1, 1), pivot (0.5, 1) and sizeDelta (-40, 120), the size is 360 by 120, the
// anchor point is (0, 150) and the rectangle starts at (-180, -120) from the pivot.
void RectTransform::Recompute() const {
    layoutDirty = false;
    ++layoutCount;
    const auto* parentRect = dynamic_cast<const RectTransform*>(Parent());
    const Rect pr = parentRect ? parentRect->cachedRect : Rect{};
    const Vector2 parentSize{pr.width, pr.height};
    const Vector2 size = Times(anchorMax - anchorMin, parentSize) + sizeDelta;
    const Vector2 anchorPoint{pr.x + parentSize.x * Lerp(anchorMin.x, anchorMax.x, pivot.x),
                              pr.y + parentSize.y * Lerp(anchorMin.y, anchorMax.y, pivot.y)};
    const Vector3 current = LocalPosition();
    if (localSetFromOutside) {
        // The inverse of the sum below: with the anchor point at (0, 150), a local position of
        // (10, 130) becomes an anchored position of (10, -20).
        anchoredPosition = Vector2{current.x, current.y} - anchorPoint;
        localSetFromOutside = false;
    }
    const Rect newRect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // A changed pivot counts as well, since it shifts x and y, which the children's anchor points
    // start from.
    const bool resized = !(newRect == cachedRect);
    cachedRect = newRect;
    const Vector2 local = anchorPoint + anchoredPosition;
    appliedLocal = local;
    if (current.x != local.x || current.y != local.y) {
        applyingLayout = true;
        const_cast<RectTransform*>(this)->SetLocalPosition({local.x, local.y, current.z});
        applyingLayout = false;
    }
    // Children hang on this rectangle: they follow it at once.
    if (resized) RelayoutChildren();
}

// Reacts to a new parent or a new local x or y; turning or scaling the element leaves its
// rectangle as it is. After a change of parent alone the anchored position is kept, so the element
// moves to the matching place in the new parent.
void RectTransform::OnTransformChanged() {
    // Without this the layout's own SetLocalPosition would be taken for an outside placement.
    if (applyingLayout) return;
    bool changed = Parent() != layoutParent;
    const Vector3 now = LocalPosition();
    if (now.x != appliedLocal.x || now.y != appliedLocal.y) {
        // Somebody placed the element by its local position: keep that place.
        appliedLocal = {now.x, now.y};
        localSetFromOutside = true;
        changed = true;
    }
    if (changed) {
        layoutDirty = true;
        UpdateLayout();
    }
}

}  // namespace Engine

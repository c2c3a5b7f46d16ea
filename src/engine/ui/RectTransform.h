// The transform of every UI element: a rectangle placed relative to its parent's
// rectangle by anchors (fractions of the parent), a pivot (fraction of itself), an
// anchored position (pivot's offset from the anchor point) and a size delta (size beyond
// what the anchors span). World units of a screen-space canvas are screen pixels
// (origin bottom-left, y up), so world corners are where the element is on screen.
//
//     rt->SetAnchorMin({0, 1}); rt->SetAnchorMax({1, 1});   // stretch along the top
//     rt->SetPivot({0.5f, 1}); rt->SetSizeDelta({-40, 120}); // 20 in from each side, 120 tall
//
// A change is laid out at once, and a rectangle whose size changed lays out its
// children; nothing is worked out again while nothing changes (a dirty flag guards each
// element, and the canvas's screen size is checked when its rectangle is read).
#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace Engine {

class RectTransform;

// Sets a root rectangle's size and place (the canvas does this from the screen size);
// asked each time that rectangle is laid out, so it must be cheap when nothing changed.
class LayoutDriver {
public:
    virtual ~LayoutDriver() = default;
    virtual void DriveLayout(RectTransform& rect) = 0;
};

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    ~RectTransform() override;

    Vector2 AnchorMin() const { return anchorMin; }
    void SetAnchorMin(Vector2 value);
    Vector2 AnchorMax() const { return anchorMax; }
    void SetAnchorMax(Vector2 value);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 Pivot() const { return pivot; }
    void SetPivot(Vector2 value);
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 value);
    Vector2 SizeDelta() const;
    void SetSizeDelta(Vector2 value);

    // Lower-left corner relative to the lower-left anchor, upper-right corner relative
    // to the upper-right anchor. Setting one keeps the other corner where it is.
    Vector2 OffsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 OffsetMax() const;
    void SetOffsetMax(Vector2 value);
    // Anchors 0..1 on both axes and both offsets zero: fills the parent.
    void StretchToParent();
    // Makes the size along one axis `size`, whatever the anchors span.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Own rectangle in local units, relative to the pivot: x, y is the lower-left corner.
    Rect rect() const;
    Vector2 Size() const;
    // Corners in world units: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector2 (&corners)[4]) const;
    // Axis-aligned box around the world corners.
    Rect WorldBounds() const;
    // Whether a world (screen) point lies inside the rectangle, turned and scaled as drawn.
    bool ContainsWorldPoint(Vector2 point) const;
    // A world point in this element's local units (relative to the pivot).
    Vector2 WorldToLocal(Vector2 point) const;

    // The canvas drives its own rectangle from the screen.
    void SetLayoutDriver(LayoutDriver* value);

    // Brings this rectangle and every rectangle above it up to date.
    void UpdateLayout() const;
    // Brings this rectangle up to date assuming the parent already is (top-down walks).
    void UpdateLayoutFromParent() const;
    // How often the layout has been worked out for this element (tests, benchmarks).
    unsigned long long LayoutCount() const { return layoutCount; }

    std::string TypeName() const override { return "RectTransform"; }

protected:
    void OnTransformChanged() override;

private:
    void MarkLayoutDirty() { layoutDirty = true; }
    void Changed();  // an input of the layout changed: work it out now
    void RelayoutChildren() const;
    void Recompute() const;

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    mutable Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};

    mutable Rect cachedRect{-50, -50, 100, 100};
    mutable Vector2 appliedLocal{};              // local x, y as last written (by the layout or anyone)
    mutable const Transform* layoutParent = nullptr;
    mutable bool layoutDirty = true;
    mutable bool localSetFromOutside = false;    // localPosition was set directly: derive anchoredPosition
    mutable bool applyingLayout = false;
    mutable unsigned long long layoutCount = 0;
    LayoutDriver* driver = nullptr;
};

}  // namespace Engine

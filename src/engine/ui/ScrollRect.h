// A scroll view: dragging moves its content rectangle inside its viewport. Released,
// the content keeps gliding and slows down (inertia), and content dragged past an edge
// springs back (Elastic) or is held at the edge (Clamped). Usually the viewport carries
// a Mask so content outside it is neither drawn nor touched.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class RectTransform;

class ScrollRect : public Component, public IPointerHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // its own rectangle when not set
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second

    UIEvent<Vector2> onValueChanged;  // the normalised position

    Vector2 Velocity() const { return velocity; }
    void SetVelocity(Vector2 v) { velocity = v; }
    void StopMovement() { velocity = {}; }
    bool IsDragging() const { return dragging; }

    // 0..1 per axis: x 0 shows the left edge, y 1 shows the top edge.
    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value);

    // Moves the content (in the content's parent units) as a drag would, without inertia.
    void SetContentAnchoredPosition(Vector2 position);
    RectTransform* ViewportRect() const;

    bool HandlesDrag() const override { return true; }
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

    void LateUpdate() override;

private:
    struct Bounds {
        Vector2 min, max;
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far the content must move to sit inside the view after moving by delta.
    Vector2 CalculateOffset(Vector2 delta) const;
    Vector2 PointerInContentParent(Vector2 screen) const;
    void Notify();

    Vector2 velocity;
    bool dragging = false;
    Vector2 pointerStart;
    Vector2 contentStart;
    Vector2 previousPosition;
    bool hasPrevious = false;
    Vector2 lastNotified{-1, -1};
};

}  // namespace Engine

// What the event system tells the element a touch landed on. Components that react to
// touches (buttons, sliders, scroll views, input fields) derive from IPointerHandler
// besides Component and say whether they take presses, drags or both; the event system
// gives a press to the nearest such component above the touched graphic.
#pragma once

#include "engine/Math.h"

namespace Engine {

struct PointerEventData {
    int fingerId = 0;
    Vector2 position;       // screen pixels, y up
    Vector2 delta;          // movement since the last event
    Vector2 pressPosition;  // where the touch began
};

class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;

    virtual bool HandlesPress() const { return false; }
    virtual bool HandlesDrag() const { return false; }

    virtual void OnPointerDown(const PointerEventData&) {}
    // The touch ended or left the element's press (a drag took it over).
    virtual void OnPointerUp(const PointerEventData&) {}
    // Pressed and released on this element, without a drag in between.
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    // Another element was touched while this one had the focus (input fields).
    virtual void OnDeselect() {}
};

}  // namespace Engine

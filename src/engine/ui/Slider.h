// A value between minValue and maxValue shown as a fill (its rectangle's anchors follow
// the value) and, optionally, a handle. When interactable, pressing or dragging on it
// sets the value from the touch.
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class RectTransform;

class Slider : public Component, public IPointerHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    UIEvent<float> onValueChanged;

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    bool interactable = true;

    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return wholeNumbers; }
    void SetWholeNumbers(bool value);

    float Value() const { return value; }
    // Held within the range (rounded with wholeNumbers); listeners hear a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue.
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    bool HandlesPress() const override { return true; }
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

    void Awake() override;
    // Puts the fill and handle where the value says.
    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    void SetFromPointer(Vector2 screen);
    float Clamp(float v) const;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
};

}  // namespace Engine

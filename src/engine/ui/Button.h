// A touchable element: runs its click listeners when pressed and released on it (see
// EventSystem). While held it shows its pressed look, a colour tint of its target
// graphic or a slight shrink; when not interactable (itself or a canvas group above) it
// shows the disabled tint and ignores clicks. With SpriteSwap the target image shows
// pressedSprite while held instead.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Graphic;
class Sprite;

class Button : public Component, public IPointerHandler {
public:
    enum class Transition { None, ColorTint, Scale, SpriteSwap };

    UIEvent<> onClick;

    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // the graphic on the same object when not set
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.92f;
    // The target image's picture while held (SpriteSwap).
    std::shared_ptr<Sprite> pressedSprite;
    // Makes `sprite` the button's only state picture: SpriteSwap with it while held.
    void SetPressedSprite(std::shared_ptr<Sprite> sprite);

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    // Own flag and every canvas group above.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }
    // Runs the click listeners as a tap would (when interactable); for scripts and tests.
    void Click();

    bool HandlesPress() const override { return true; }
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Graphic* Target() const;
    void ApplyLook();
    void SetPressed(bool value);

    bool interactable = true;
    bool pressed = false;
    bool scaledDown = false;
    std::shared_ptr<Sprite> spriteBeforePress;  // SpriteSwap: the picture to put back
    bool swapped = false;
    Vector3 scaleBeforePress{1, 1, 1};
};

}  // namespace Engine

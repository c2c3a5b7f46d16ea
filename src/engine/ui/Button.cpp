/*
 * Turns pointer events and the interactable state into a button's look and its click calls.
 * Pointer down and up go through SetPressed, which keeps the pressed flag and the scale change;
 * ApplyLook then derives sprite and tint from the current state. ApplyLook also runs in every
 * LateUpdate, so repeating it with nothing changed has to be harmless.
 */
#include "engine/ui/Button.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace Engine {
namespace {
Button::Transition ReadTransition(FieldReader& f) {
    const std::string v = f.String("transition", "ColorTint");
    if (v == "ColorTint") return Button::Transition::ColorTint;
    if (v == "Scale") return Button::Transition::Scale;
    if (v == "None") return Button::Transition::None;
    if (v == "SpriteSwap") return Button::Transition::SpriteSwap;
    f.Fail("transition", "expected ColorTint, Scale, SpriteSwap or None");
}
}  // namespace

INKBLOOM_REGISTER_COMPONENT(Button, [](Button& b, FieldReader& f) {
    b.SetInteractable(f.Bool("interactable", b.Interactable()));
    b.transition = ReadTransition(f);
    b.normalColor = f.ColorValue("normalColor", b.normalColor);
    b.pressedColor = f.ColorValue("pressedColor", b.pressedColor);
    b.disabledColor = f.ColorValue("disabledColor", b.disabledColor);
    b.pressedScale = f.Float("pressedScale", b.pressedScale);
    // An absent field keeps the current sprite, while an empty path clears it.
    if (f.Has("pressedSprite")) {
        const std::string path = f.String("pressedSprite", "");
        b.pressedSprite = path.empty() ? nullptr : Sprite::Load(path);
    }
    f.ObjectReference("targetGraphic", [&b](GameObject* go) { b.targetGraphic = go ? go->GetComponent<Graphic>() : nullptr; });
});

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

// Releasing first puts back the scale and sprite of a held button. ApplyLook still has to follow,
// because SetPressed returns early when the button was not held.
void Button::SetInteractable(bool value) {
    interactable = value;
    if (!value) SetPressed(false);
    if (gameObject()) ApplyLook();
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Button::Click() {
    if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::SetPressed(bool value) {
    // A repeated press must stop here: from scale 1 the first gives 0.92, and a second would save
    // 0.92 as the scale to restore.
    if (pressed == value) return;
    pressed = value;
    if (transition == Transition::Scale && gameObject()) {
        if (pressed) {
            scaleBeforePress = transform()->LocalScale();
            transform()->SetLocalScale(scaleBeforePress * pressedScale);
            scaledDown = true;
        } else if (scaledDown) {
            transform()->SetLocalScale(scaleBeforePress);
            scaledDown = false;
        }
    }
    ApplyLook();
}

void Button::SetPressedSprite(std::shared_ptr<Sprite> sprite) {
    pressedSprite = std::move(sprite);
    transition = Transition::SpriteSwap;
    if (gameObject()) ApplyLook();
}

void Button::ApplyLook() {
    Graphic* g = Target();
    if (!g) return;
    if (auto* image = dynamic_cast<Image*>(g)) {
        const bool swap = transition == Transition::SpriteSwap && pressed && pressedSprite;
        // The swapped flag limits saving to the first pass of a press; later passes would
        // otherwise save pressedSprite as the picture to put back.
        if (swap && !swapped) {
            spriteBeforePress = image->sprite;
            image->sprite = pressedSprite;
            swapped = true;
        } else if (!swap && swapped) {
            image->sprite = std::move(spriteBeforePress);
            spriteBeforePress.reset();
            swapped = false;
        }
    }
    if (transition != Transition::ColorTint) {
        // Clears a tint left over from ColorTint.
        g->SetStateTint(Color::White());
        return;
    }
    // Disabled wins over pressed.
    const Color tint = !IsInteractable() ? disabledColor : pressed ? pressedColor : normalColor;
    if (!(g->StateTint() == tint)) g->SetStateTint(tint);
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) SetPressed(true);
}

// Not tested for interactability, so a button switched off while held is still released.
void Button::OnPointerUp(const PointerEventData&) { SetPressed(false); }

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::Awake() { ApplyLook(); }

void Button::OnDisable() { SetPressed(false); }

// Canvas groups above may change without telling the button.
void Button::LateUpdate() { ApplyLook(); }

}  // namespace Engine

/*
 * Holds a line of text being edited, passes it on to a label and draws the caret after it. A click
 * or ActivateInputField gives the field the focus; from then on Update appends typed characters,
 * handles Backspace and Return and keeps a chosen panel above the keyboard. Text changes go
 * through SetText, which updates the label and placeholder before listeners are told. Return,
 * losing the selection and being disabled end in DeactivateInputField, which undoes what the focus
 * set up.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Painter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(InputField, [](InputField& c, FieldReader& f) {
    c.SetText(f.String("text", c.text()));
    c.characterLimit = f.Int("characterLimit", c.characterLimit);
    c.caretBlinkRate = f.Float("caretBlinkRate", c.caretBlinkRate);
    c.caretWidth = f.Float("caretWidth", c.caretWidth);
    // The field's own graphic is the caret, so the caret's colour is stored in the inherited
    // color.
    c.color = f.ColorValue("caretColor", c.color);
    c.interactable = f.Bool("interactable", c.interactable);
    c.raycastTarget = f.Bool("raycastTarget", c.raycastTarget);
    f.ObjectReference("textComponent", [&c](GameObject* go) { c.textComponent = go ? go->GetComponent<Text>() : nullptr; });
    f.ObjectReference("placeholder", [&c](GameObject* go) { c.placeholder = go ? go->GetComponent<Graphic>() : nullptr; });
    f.ObjectReference("keyboardOffsetTarget", [&c](GameObject* go) {
        c.keyboardOffsetTarget = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
    });
});

void InputField::SetText(std::string value) {
    // Cutting comes before the comparison: with a limit of 5 and "abcde" shown, setting "abcdef"
    // is no change and raises no event. The limit counts characters, not bytes.
    if (characterLimit > 0 && Utf8::Length(value) > static_cast<std::size_t>(characterLimit)) {
        value = std::string(Utf8::Prefix(value, static_cast<std::size_t>(characterLimit)));
    }
    if (value == content) return;
    content = std::move(value);
    Show();
    onValueChanged.Invoke(content);
}

void InputField::Show() {
    if (Text* t = textComponent.Get()) t->SetText(content);
    if (Graphic* p = placeholder.Get()) p->SetEnabled(content.empty());
}

// SetText returns early when the text is unchanged, so an initially empty field reaches the label
// and placeholder through here.
void InputField::Start() { Show(); }

void InputField::ActivateInputField() {
    if (focused) return;
    focused = true;
    focusTime = Time::realtimeSinceStartup;
    Input::StartTextInput();
    if (EventSystem* es = EventSystem::current()) es->SetSelected(this);
}

void InputField::DeactivateInputField() {
    if (!focused) return;
    // Cleared before the calls below: ApplyKeyboardOffset then aims for 0, and a repeated call
    // through OnDeselect stops at the guard, so onEndEdit is raised once.
    focused = false;
    Input::StopTextInput();
    ApplyKeyboardOffset();
    if (EventSystem* es = EventSystem::current(); es && es->Selected() == this) es->SetSelected(nullptr);
    onEndEdit.Invoke(content);
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (interactable && CanvasGroup::AllowsInteraction(gameObject())) ActivateInputField();
}

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() { DeactivateInputField(); }

float InputField::KeyboardHeightInCanvas() const {
    const float pixels = Input::KeyboardHeight();
    if (pixels <= 0 || !focused) return 0;
    const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 1;
    // 600 screen pixels at a canvas scale of 2 are 300 units. A scale that is not positive counts
    // as 1.
    return pixels / (scale > 0 ? scale : 1);
}

void InputField::ApplyKeyboardOffset() {
    RectTransform* target = keyboardOffsetTarget.Get();
    if (!target) return;
    const float wanted = focused ? KeyboardHeightInCanvas() : 0;
    if (wanted == appliedOffset) return;
    const Vector2 p = target->AnchoredPosition();
    // Swaps the old offset for the new one instead of storing a start position, so other moves of
    // the target survive. At y 320 with 300 applied, a keyboard of 360 gives 380, and losing the
    // focus gives 20.
    target->SetAnchoredPosition({p.x, p.y - appliedOffset + wanted});
    appliedOffset = wanted;
}

void InputField::Update() {
    if (!focused) return;
    const std::string& typed = Input::TextInput();
    if (!typed.empty()) {
        // Collected in a copy and set once, so listeners hear of one change however many
        // characters arrived in the frame.
        std::string next = content;
        for (char32_t c : Utf8::Decode(typed)) {
            if (c < 0x20 || c == 0x7F) continue;  // control characters are not text
            if (characterLimit > 0 && Utf8::Length(next) >= static_cast<std::size_t>(characterLimit)) break;
            Utf8::Append(next, c);
        }
        SetText(std::move(next));
    }
    if (Input::GetKeyDown(KeyCode::Backspace) && !content.empty()) SetText(std::string(Utf8::DropLast(content)));
    ApplyKeyboardOffset();
    // Comes last so that text typed in the same frame is part of what onEndEdit receives.
    if (Input::GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::Draw(UIDrawContext& context) {
    if (!focused) return;
    const float period = caretBlinkRate > 0 ? 1.0f / caretBlinkRate : 0;
    // The caret shows in the first half of the period. At 0.85 blinks per second that is about
    // 0.59 of 1.18 seconds, counted from the focus, so it appears at once. A rate of 0 or less
    // keeps it steady.
    if (period > 0 && std::fmod(Time::realtimeSinceStartup - focusTime, period) > period * 0.5f) return;
    const Text* label = textComponent.Get();
    const Color tint = DrawColor(context);
    if (!label || tint.a <= 0) return;
    const Vector2 end = label->CaretEndLocal();
    const float height = label->LineHeightLocal() > 0 ? label->LineHeightLocal() : static_cast<float>(label->fontSize);
    const Rect caret{end.x, end.y, caretWidth, height};
    Vector2 corners[4];
    // The caret position is in the label's local space, so the label's matrix is needed and not
    // the field's own.
    const Matrix3x4& m = label->transform()->LocalToWorldMatrix();
    corners[0] = m.MultiplyPoint({caret.x, caret.y, 0});
    corners[1] = m.MultiplyPoint({caret.x + caret.width, caret.y, 0});
    corners[2] = m.MultiplyPoint({caret.x + caret.width, caret.y + caret.height, 0});
    corners[3] = m.MultiplyPoint({caret.x, caret.y + caret.height, 0});
    context.painter->DrawQuad(corners, tint);
}

}  // namespace Engine

// A one-line text entry. A tap focuses it and starts text input (the on-screen keyboard
// on a phone); typed UTF-8 text is appended up to characterLimit characters (0: no
// limit), Backspace removes the last character, Return or a tap elsewhere ends the edit
// and raises onEndEdit with the text. While focused a caret blinks after the text.
// With keyboardOffsetTarget set, that rectangle is raised by the keyboard's height while
// the field has the focus, so the field stays above the keys.
// The field itself is a graphic: it draws the caret and receives the taps.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Text;
class RectTransform;

class InputField : public Graphic, public IPointerHandler {
public:
    InputField() { color = {0.29f, 0.27f, 0.41f, 1}; }

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;         // shown while the text is empty
    Ref<RectTransform> keyboardOffsetTarget;
    int characterLimit = 0;
    float caretBlinkRate = 0.85f;      // blinks per second
    float caretWidth = 3;             // canvas units
    bool interactable = true;

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return content; }
    // Replaces the text (cut to the limit) and shows it; listeners hear a change.
    void SetText(std::string value);
    bool IsFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // Height of the on-screen keyboard in canvas units (0 on desktop or when hidden).
    float KeyboardHeightInCanvas() const;

    bool HandlesPress() const override { return true; }
    void OnPointerClick(const PointerEventData& data) override;
    void OnDeselect() override;

    void Draw(UIDrawContext& context) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Show();
    void ApplyKeyboardOffset();

    std::string content;
    bool focused = false;
    float focusTime = 0;
    float appliedOffset = 0;
};

}  // namespace Engine

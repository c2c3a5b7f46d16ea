/*
 * Shows a value as the width of an image, at once or animated. SetProcess only records the two
 * ends and resets lerpTime; Update then moves v between them until lerpTime reaches 1.
 */
#include "game/ui/UIImageProcess.h"

#include "engine/ComponentRegistry.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(UIImageProcess, [](UIImageProcess& p, Engine::FieldReader& f) {
    p.min = f.Float("min", p.min);
    p.max = f.Float("max", p.max);
});

Engine::Image* UIImageProcess::Image() {
    if (!_image) _image = GetComponent<Engine::Image>();
    return _image.Get();
}

void UIImageProcess::Process(float value) {
    v = newV = lerpV = value;
    lerpTime = 1;
    SetWidth();
}

void UIImageProcess::SetProcess(float start, float end) {
    // Compared with the value shown now: asking for it again changes nothing, whatever start is.
    if (end == v) return;
    lerpTime = 0;
    newV = end;
    oldV = lerpV = start;
}

void UIImageProcess::Update() {
    if (lerpTime >= 1) return;
    lerpTime += Engine::Time::smoothDeltaTime;
    v = oldV + (newV - oldV) * Engine::Clamp01(lerpTime);
    lerpV = v;
    SetWidth();
}

void UIImageProcess::SetWidth() {
    Engine::Image* image = Image();
    auto* rt = image ? image->rectTransform() : nullptr;
    if (!rt) return;
    const Engine::Vector2 size = rt->SizeDelta();
    // min only shortens the range: with 20 and 420, a v of 0.25 gives width 100.
    rt->SetSizeDelta({Engine::Clamp01(v) * (max - min), size.y});
}

}  // namespace Game

/*
 * Gives a rectangle the size of another rectangle or of the camera's view, measured once when the
 * component wakes or starts. Awake settles which rectangle is the own one, and the Start hooks
 * then pass a source rectangle to AdaptiveToObject. The screen variant does its measuring in Awake
 * already.
 */
#include "game/ui/UIAdaptive.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace Game {
namespace {
// Null both for a missing object and for one whose transform is not a RectTransform. The field
// then stays empty and the class's own default applies, where it has one.
Engine::RectTransform* RectOf(Engine::GameObject* go) {
    return go ? dynamic_cast<Engine::RectTransform*>(go->transform()) : nullptr;
}
}  // namespace

INKBLOOM_REGISTER_COMPONENT(UIAdaptive, [](UIAdaptive& a, Engine::FieldReader& f) {
    f.ObjectReference("mRectTran", [&a](Engine::GameObject* go) { a.mRectTran = RectOf(go); });
});
INKBLOOM_REGISTER_COMPONENT(UIAdaptiveObject, [](UIAdaptiveObject& a, Engine::FieldReader& f) {
    f.ObjectReference("mRectTran", [&a](Engine::GameObject* go) { a.mRectTran = RectOf(go); });
    f.ObjectReference("adaptiveObjRectTran", [&a](Engine::GameObject* go) { a.adaptiveObjRectTran = RectOf(go); });
});
INKBLOOM_REGISTER_COMPONENT(UIAdaptiveParent, [](UIAdaptiveParent& a, Engine::FieldReader& f) {
    f.ObjectReference("mRectTran", [&a](Engine::GameObject* go) { a.mRectTran = RectOf(go); });
    f.ObjectReference("adaptiveObjRectTran", [&a](Engine::GameObject* go) { a.adaptiveObjRectTran = RectOf(go); });
});
INKBLOOM_REGISTER_COMPONENT(UIAdaptiveScreen, [](UIAdaptiveScreen& a, Engine::FieldReader& f) {
    f.ObjectReference("mRectTran", [&a](Engine::GameObject* go) { a.mRectTran = RectOf(go); });
    f.ObjectReference("cam", [&a](Engine::GameObject* go) { a.cam = go ? go->GetComponent<Engine::Camera>() : nullptr; });
});

void UIAdaptive::Awake() {
    if (!mRectTran) mRectTran = dynamic_cast<Engine::RectTransform*>(transform());
}

void UIAdaptive::AdaptiveToObject(Engine::RectTransform* obj) {
    Engine::RectTransform* own = mRectTran.Get();
    if (!own || !obj) return;
    own->SetSizeDelta(obj->SizeDelta());
}

void UIAdaptiveObject::Start() {
    if (Engine::RectTransform* target = adaptiveObjRectTran.Get()) AdaptiveToObject(target);
}

void UIAdaptiveParent::Start() {
    if (!adaptiveObjRectTran) {
        // At the top of the scene, or under a plain Transform, this stays null. AdaptiveToObject
        // ignores null, so the rectangle keeps its size.
        adaptiveObjRectTran = dynamic_cast<Engine::RectTransform*>(transform()->Parent());
    }
    AdaptiveToObject(adaptiveObjRectTran.Get());
}

void UIAdaptiveScreen::Awake() {
    // Must come first: it fills mRectTran, which is read below.
    UIAdaptive::Awake();
    if (!cam) cam = Engine::Camera::main();
    Engine::Camera* camera = cam.Get();
    Engine::RectTransform* own = mRectTran.Get();
    if (!camera || !own) {
        // Without a camera there is no view to measure; the rectangle keeps its size.
        Engine::Log::Warning("UIAdaptiveScreen on '" + gameObject()->Name() + "': no camera");
        return;
    }
    const Engine::Vector3 low = camera->ScreenToWorldPoint({0, 0, 0});
    const Engine::Vector3 high = camera->ScreenToWorldPoint(
        {static_cast<float>(Engine::Screen::width), static_cast<float>(Engine::Screen::height), 0});
    // Only the difference of the two corners counts, so the camera's position drops out. A view
    // 7.2 by 12.8 world units gives a size of 720 by 1280.
    own->SetSizeDelta({(high.x - low.x) * 100, (high.y - low.y) * 100});
}

}  // namespace Game

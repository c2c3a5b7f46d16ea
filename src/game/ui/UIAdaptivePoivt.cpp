/*
 * Fits a view's rectangle to the root canvas, either by copying the canvas's size or by placing
 * its corners on the part of the canvas between a bottom and a top margin.
 */
#include "game/ui/UIAdaptivePoivt.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(UIAdaptivePoivt, [](UIAdaptivePoivt& a, Engine::FieldReader& f) {
    f.ObjectReference("mRectTran", [&a](Engine::GameObject* go) {
        a.mRectTran = go ? dynamic_cast<Engine::RectTransform*>(go->transform()) : nullptr;
    });
});

void UIAdaptivePoivt::AdaptiveToObject(Engine::RectTransform* obj) {
    mRectTran = dynamic_cast<Engine::RectTransform*>(transform());
    Engine::RectTransform* own = mRectTran.Get();
    if (!own || !obj) return;
    own->SetSizeDelta(obj->SizeDelta());
}

void UIAdaptivePoivt::FitToArea(const Engine::RectTransform& canvas, float bottom, float top) {
    if (!mRectTran) mRectTran = dynamic_cast<Engine::RectTransform*>(transform());
    Engine::RectTransform* own = mRectTran.Get();
    if (!own) return;
    // Example: on a 720 by 1280 canvas with bottom 100 and top 0, anchors stretched from (0, 0) to
    // (1, 1) get offsets (0, 100) and (0, 0). Anchors both at (0.5, 0.5) get (-360, -540) and
    // (360, 640).
    const Engine::Vector2 size = canvas.SizeDelta();
    const Engine::Vector2 lo = own->AnchorMin(), hi = own->AnchorMax();
    // Corners relative to the anchors: lower-left at (0, bottom), upper-right at
    // (width, height - top) of the canvas.
    const Engine::Vector2 offsetMin{-lo.x * size.x, bottom - lo.y * size.y};
    const Engine::Vector2 offsetMax{size.x - hi.x * size.x, size.y - top - hi.y * size.y};
    auto same = [](Engine::Vector2 a, Engine::Vector2 b) {
        return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
    };
    // Differences under 0.01 units count as equal, so float rounding alone causes no write.
    if (same(own->OffsetMin(), offsetMin) && same(own->OffsetMax(), offsetMax)) return;
    own->SetOffsetMin(offsetMin);
    own->SetOffsetMax(offsetMax);
}

}  // namespace Game

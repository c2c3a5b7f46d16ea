#include "game/ui/UIAdaptivePoivt.h"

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

}  // namespace Game

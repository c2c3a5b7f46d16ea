// Sizes a view to the root canvas: the view framework adds it to every new view and
// calls AdaptiveToObject with the canvas's rectangle, so a view fills the canvas on a
// screen of any aspect ratio. (Not a UIAdaptive: it takes its rectangle when asked.)
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class RectTransform;
}

namespace Game {

class UIAdaptivePoivt : public Engine::Component {
public:
    Engine::Ref<Engine::RectTransform> mRectTran;

    virtual void AdaptiveToObject(Engine::RectTransform* obj);
};

}  // namespace Game

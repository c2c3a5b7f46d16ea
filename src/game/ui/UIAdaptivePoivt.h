// Sizes a view to the root canvas: the view framework adds it to every new view and
// calls AdaptiveToObject with the canvas's rectangle, so a view fills the canvas on a
// screen of any aspect ratio. (Not a UIAdaptive: it takes its rectangle when asked.)
// FitToArea keeps it on the part of the canvas the views may use (UIViewArea).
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
    // Set by the view framework on the adapters it adds: those views follow the view
    // area (UIViewArea). A template's own adapter keeps the size the template gave.
    bool followsViewArea = false;

    virtual void AdaptiveToObject(Engine::RectTransform* obj);
    // Own rectangle := the canvas's rectangle less `bottom` units at its foot and `top`
    // units at its head, whatever the view's anchors and pivot. Nothing is written when
    // the rectangle is already there.
    void FitToArea(const Engine::RectTransform& canvas, float bottom, float top);
};

}  // namespace Game

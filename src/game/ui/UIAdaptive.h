// Size adapters: components that give their rectangle the size of another one. A size
// here is the rectangle's size delta (its width and height when its anchors coincide).
//   UIAdaptive        the base: AdaptiveToObject(obj) copies obj's size.
//   UIAdaptiveObject  copies a configured rectangle's size when it starts.
//   UIAdaptiveParent  copies its parent's size when it starts (once; it does not follow).
//   UIAdaptiveScreen  takes the size of the camera's view, 100 units per world unit.
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Camera;
class RectTransform;
}  // namespace Engine

namespace Game {

class UIAdaptive : public Engine::Component {
public:
    Engine::Ref<Engine::RectTransform> mRectTran;

    // The creation hook: the own rectangle unless one is configured.
    void Awake() override;
    virtual void AdaptiveToObject(Engine::RectTransform* obj);
};

class UIAdaptiveObject : public UIAdaptive {
public:
    Engine::Ref<Engine::RectTransform> adaptiveObjRectTran;

    // The start hook.
    void Start() override;
};

class UIAdaptiveParent : public UIAdaptiveObject {
public:
    void Start() override;
};

class UIAdaptiveScreen : public UIAdaptive {
public:
    Engine::Ref<Engine::Camera> cam;  // the main camera when not set

    void Awake() override;
};

}  // namespace Game

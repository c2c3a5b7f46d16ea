// Shows what a camera sees inside its rectangle, at its own place in the canvas's
// drawing order: graphics drawn before it (a backdrop) stay behind the camera's
// picture, graphics drawn after it lie over it. The camera is fitted to the rectangle
// every frame it is drawn and keeps its clear flags (with Depth, the UI behind shows
// wherever the camera draws nothing). Its pictures blend straight onto the screen, so
// they keep their own colours over any backdrop.
//
// Give it a camera that is switched off, so that the render pipeline does not draw it
// a second time on its own; nothing is shown while the camera's object is inactive.
// The canvas groups' alpha does not fade the camera's picture (at 0 it is not drawn).
#pragma once

#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Camera;

class CameraImage : public Graphic {
public:
    CameraImage() { raycastTarget = false; }

    // Set in code: the camera usually lives outside the template.
    Ref<Camera> camera;

    void Draw(UIDrawContext& context) override;
};

}  // namespace Engine

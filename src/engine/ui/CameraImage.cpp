/*
 * Fits a camera's viewport to this element's rectangle and draws the camera at once, in the middle
 * of the canvas's drawing.
 */
#include "engine/ui/CameraImage.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(CameraImage, [](CameraImage& c, FieldReader& f) {
    c.raycastTarget = f.Bool("raycastTarget", c.raycastTarget);
});

void CameraImage::Draw(UIDrawContext& context) {
    Camera* view = camera.Get();
    const RectTransform* rect = rectTransform();
    Painter* painter = context.painter;
    // Tests the camera's object but not its enabled flag, since the camera is meant to be switched
    // off.
    if (!view || !rect || !painter || !view->gameObject()->ActiveInHierarchy()) return;
    const float width = static_cast<float>(painter->TargetWidth());
    const float height = static_cast<float>(painter->TargetHeight());
    if (width <= 0 || height <= 0) return;
    // A screen-space canvas's world units are the screen's pixels, y up.
    const Rect bounds = rect->WorldBounds();
    // The viewport is a fraction of the target: on a 1280 wide one, x 320 and width 640 become
    // 0.25 and 0.5.
    view->rect = {bounds.x / width, bounds.y / height, bounds.width / width, bounds.height / height};
    RenderPipeline::DrawCameraNow(*view, *painter, context.clipped ? &context.clip : nullptr);
}

}  // namespace Engine

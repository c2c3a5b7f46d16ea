// Draws a scene: every enabled camera in increasing depth (target, clear, its visible
// renderers in sorting order, its post-render hooks), then the overlay passes (the UI)
// on the screen. A camera that is switched off can still be drawn by the UI, at its
// place among the UI's pictures (DrawCameraNow, used by CameraImage). Allocates nothing
// per frame once warm.
//
//     RenderPipeline::RenderFrame(scene);
//     Display::Present();
#pragma once

#include "engine/render/CallbackList.h"
#include "engine/render/Painter.h"

namespace Engine {

class Camera;
class Scene;

struct RenderStats {
    int cameras = 0;          // cameras drawn
    int renderersDrawn = 0;   // summed over cameras
    int renderersCulled = 0;  // in a camera's mask but out of its view
    int batches = 0;          // SDL geometry calls
};

class RenderPipeline {
public:
    static void RenderFrame(Scene& scene);

    // Called at the start of every drawn frame, before the cameras and renderers are
    // gathered: work only a drawn picture needs (the liquid's shading) runs here rather than
    // in the scene's step, so frames that are not drawn skip it.
    static inline CallbackList<void(Scene&)> beforeFrame;

    // Drawn on the screen after every camera; the painter maps y-up screen pixels.
    // The UI toolkit registers its canvases here (order = canvas sorting order).
    static inline CallbackList<void(Painter&)> overlayPasses;

    // Draws `camera` now, on the painter's current target (the screen), inside the
    // camera's rect and `clip` (target pixels, y down; nullptr for none), with the
    // renderers gathered for the frame being drawn: its clear, its renderers, its hooks.
    // For a camera shown inside the UI, so that what the UI drew before stays behind it
    // and what it draws after covers it. Outside a frame, or for a camera that draws
    // into a texture, it does nothing. The painter's transform and clip are restored.
    static void DrawCameraNow(Camera& camera, Painter& painter, const SDL_Rect* clip = nullptr);

    static const RenderStats& LastFrameStats();
    // The painter of the frame being drawn (also for hooks that draw on their own).
    static Painter& GetPainter();
};

}  // namespace Engine

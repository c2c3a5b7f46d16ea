// Draws a scene: every enabled camera in increasing depth (target, clear, its visible
// renderers in sorting order, its post-render hooks), then the overlay passes (the UI)
// on the screen. Allocates nothing per frame once warm.
//
//     RenderPipeline::RenderFrame(scene);
//     Display::Present();
#pragma once

#include "engine/render/CallbackList.h"
#include "engine/render/Painter.h"

namespace Engine {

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

    // Drawn on the screen after every camera; the painter maps y-up screen pixels.
    // The UI toolkit registers its canvases here (order = canvas sorting order).
    static inline CallbackList<void(Painter&)> overlayPasses;

    static const RenderStats& LastFrameStats();
    // The painter of the frame being drawn (also for hooks that draw on their own).
    static Painter& GetPainter();
};

}  // namespace Engine

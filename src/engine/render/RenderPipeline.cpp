/*
 * Draws a scene's frame: runs the beforeFrame handlers, gathers and sorts the scene's live cameras
 * and renderers, draws the renderers through each camera in turn, then runs the overlay passes on
 * the screen. One shared state holds the painter, the gathered lists and the statistics, and
 * RenderFrame refills them. DrawCameraNow reuses the gathered renderers, so it works only while
 * RenderFrame is drawing. The painter batches shapes, so it is flushed before the target, the clip
 * or the handler in charge changes.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

namespace Engine {
namespace {

// Layer and bounds are read once a frame and shared by the cameras. The renderer is borrowed and
// has to outlive the frame's drawing.
struct DrawItem {
    Renderer* renderer;
    int layer;
    bool hasBounds;
    Rect bounds;
};

struct PipelineState {
    Painter painter;
    std::vector<Camera*> cameras;
    std::vector<DrawItem> items;
    RenderStats stats;
    Scene* lastScene = nullptr;
    bool hookInstalled = false;
    bool warnedClosed = false;
    bool drawing = false;  // inside RenderFrame: `items` belong to this frame
    std::uint64_t frames = 0;
};

PipelineState& State() {
    static auto* state = new PipelineState();  // outlives scenes torn down at exit
    return *state;
}

// Touching edges count as overlap: spans 0..2 and 2..5 meet because 2 <= 2. So bounds of zero
// width or height can still be seen.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

bool InScene(const Component* c, const Scene& scene) {
    return c->IsActiveAndEnabled() && c->gameObject()->GetScene() == &scene;
}

SDL_Color ToSdl(Color c) { return {Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)}; }

void ClearTarget(SDL_Renderer* sdl, const Camera& camera, const SDL_Rect& area, bool whole) {
    const SDL_Color c = ToSdl(camera.backgroundColor);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    // SDL_RenderClear ignores the clip and would wipe the whole target, so a camera with part of
    // it fills its own area.
    if (whole) {
        SDL_RenderClear(sdl);
    } else {
        // Without this a background with alpha below 255 would mix with what is already there
        // instead of replacing it.
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(sdl, &area);
    }
}

// The camera's clear and its renderers on the painter's target, clipped to `area`
// (target pixels, y down) already; `whole` when that is all of the target.
void DrawView(PipelineState& s, Painter& painter, Camera& camera, const SDL_Rect& area, bool whole) {
    if (camera.clearFlags == CameraClearFlags::SolidColor) ClearTarget(painter.Renderer(), camera, area, whole);

    painter.SetTransform(camera.WorldToTargetPixels());
    const Rect view = camera.WorldViewRect();
    for (const DrawItem& item : s.items) {
        if (!camera.SeesLayer(item.layer)) continue;
        if (!item.hasBounds) continue;  // nothing to draw
        if (!Overlaps(item.bounds, view)) {
            ++s.stats.renderersCulled;
            continue;
        }
        item.renderer->Draw(painter);
        ++s.stats.renderersDrawn;
    }
    // Puts the renderers' shapes on the target before the handler runs, so direct SDL calls in it
    // land on top. The second flush sends the handler's own shapes while this target and clip
    // still hold.
    painter.Flush();
    camera.onPostRender.Invoke(camera, painter);
    painter.Flush();
    ++s.stats.cameras;
}

// The camera's rect in target pixels, y down.
SDL_Rect PixelArea(const Camera& camera, int targetHeight) {
    // Turns a y-up rectangle into y-down: on a target 720 high, y 100 and height 200 give a top of
    // 720 - 300 = 420.
    const Rect px = camera.PixelRect();
    return {static_cast<int>(px.x), targetHeight - static_cast<int>(px.y + px.height), static_cast<int>(px.width),
            static_cast<int>(px.height)};
}

void DrawCamera(PipelineState& s, SDL_Renderer* sdl, Camera& camera) {
    Painter& painter = s.painter;
    camera.onPreRender.Invoke(camera, painter);  // may give the camera its target
    painter.Flush();

    SDL_Texture* target = camera.targetTexture ? camera.targetTexture->Handle() : nullptr;
    // A null target means the screen to SDL, so going on would draw this camera there.
    if (camera.targetTexture && !target) return;  // the target could not be made
    SDL_SetRenderTarget(sdl, target);
    const int width = camera.TargetWidth(), height = camera.TargetHeight();
    painter.Begin(sdl, width, height);

    const SDL_Rect area = PixelArea(camera, height);
    const bool whole = area.x <= 0 && area.y <= 0 && area.w >= width && area.h >= height;
    if (!whole) painter.SetClipRect(&area);
    DrawView(s, painter, camera, area, whole);
    s.stats.batches += painter.BatchCount();
    if (!whole) painter.SetClipRect(nullptr);
}

}  // namespace

const RenderStats& RenderPipeline::LastFrameStats() { return State().stats; }
Painter& RenderPipeline::GetPainter() { return State().painter; }

void RenderPipeline::RenderFrame(Scene& scene) {
    auto& s = State();
    SDL_Renderer* sdl = Display::Renderer();
    s.stats = {};
    if (!sdl) {
        if (!s.warnedClosed) Log::Warning("RenderPipeline: no display open; nothing drawn");
        s.warnedClosed = true;
        return;
    }
    s.warnedClosed = false;
    s.lastScene = &scene;
    s.painter.SetFrameNumber(++s.frames);
    if (!s.hookInstalled) {
        // A screenshot after Present draws the same scene again (nothing has moved). Only
        // while that scene is still the active one: a scene gone since is not touched.
        Display::SetRedrawHook([] {
            auto& state = State();
            if (state.lastScene && state.lastScene == &Scene::Active()) RenderFrame(*state.lastScene);
        });
        s.hookInstalled = true;
    }

    // Comes before the gathering, so what handlers move, add or disable counts in this frame.
    beforeFrame.Invoke(scene);

    s.cameras.clear();
    for (Camera* camera : Camera::Registry()) {
        if (camera->IsAlive() && InScene(camera, scene)) s.cameras.push_back(camera);
    }
    // Higher depth is drawn later, so on top. The creation index settles ties, which std::sort
    // alone would leave in no fixed order.
    std::sort(s.cameras.begin(), s.cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->CreationIndex() < b->CreationIndex();
    });

    s.items.clear();
    for (Renderer* renderer : Renderer::Registry()) {
        if (!renderer->IsAlive() || !InScene(renderer, scene)) continue;
        DrawItem item{renderer, renderer->gameObject()->Layer(), false, {}};
        // A copy for the whole frame: a renderer moved later, say in onPreRender, is still culled
        // by these bounds.
        if (auto bounds = renderer->Bounds()) {
            item.hasBounds = true;
            item.bounds = *bounds;
        }
        s.items.push_back(item);
    }
    // Layer outranks order: layer 0, order 5 is drawn before layer 1, order -3.
    std::sort(s.items.begin(), s.items.end(), [](const DrawItem& a, const DrawItem& b) {
        const Renderer& x = *a.renderer;
        const Renderer& y = *b.renderer;
        if (x.sortingLayer != y.sortingLayer) return x.sortingLayer < y.sortingLayer;
        if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
        return x.CreationIndex() < y.CreationIndex();
    });

    // The screen starts black unless the first camera on it paints all of it.
    SDL_SetRenderTarget(sdl, nullptr);
    bool screenCovered = false;
    // Judges the lowest-depth camera without a target texture, as it paints beneath the others.
    // With no such camera the screen is cleared.
    for (Camera* camera : s.cameras) {
        if (camera->targetTexture) continue;
        screenCovered = camera->clearFlags == CameraClearFlags::SolidColor && camera->rect == Rect{0, 0, 1, 1};
        break;
    }
    if (!screenCovered) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
    }

    // Stays set through the overlay passes, so they can call DrawCameraNow too.
    s.drawing = true;
    for (Camera* camera : s.cameras) {
        Camera::currentCamera = camera;
        DrawCamera(s, sdl, *camera);
    }
    Camera::currentCamera = nullptr;

    // The last camera may have left a texture as the target.
    SDL_SetRenderTarget(sdl, nullptr);
    s.painter.Begin(sdl, Display::Width(), Display::Height());
    s.painter.SetTransform(Painter::ScreenToPixels(Display::Width(), Display::Height()));
    overlayPasses.Invoke(s.painter);
    s.painter.Flush();
    s.stats.batches += s.painter.BatchCount();
    s.drawing = false;
    Display::MarkFrameDrawn();
}

// Draws a camera into the painter's current target in the middle of other drawing, then puts back
// the transform and current camera. `clip` must be the clip the caller has in force, as it is set
// again afterwards.
void RenderPipeline::DrawCameraNow(Camera& camera, Painter& painter, const SDL_Rect* clip) {
    auto& s = State();
    // Only the renderers gathered for the frame being drawn are known (and alive).
    if (!s.drawing || !painter.Renderer() || camera.targetTexture || !camera.IsAlive() ||
        camera.gameObject()->GetScene() != s.lastScene) {
        return;
    }
    painter.Flush();
    const Affine2D saved = painter.Transform();
    Camera* previous = Camera::currentCamera;
    Camera::currentCamera = &camera;
    camera.onPreRender.Invoke(camera, painter);
    painter.Flush();
    SDL_Rect area = PixelArea(camera, painter.TargetHeight());
    // The target is checked again because onPreRender may have set one. The intersection narrows
    // the area: 100,50 sized 400x300 with a clip at 300,0 sized 400x200 leaves 300,50 sized
    // 200x150. The camera's transform is unchanged, so its picture is cut, not squeezed.
    if (!camera.targetTexture && (!clip || SDL_IntersectRect(&area, clip, &area)) && area.w > 0 && area.h > 0) {
        painter.SetClipRect(&area);
        DrawView(s, painter, camera, area, false);
        painter.SetClipRect(clip);
    }
    Camera::currentCamera = previous;
    painter.SetTransform(saved);
}

}  // namespace Engine

/*
 * Keeps the list of enabled canvases, draws their trees and finds the graphic under a point.
 * Enabling a canvas lists it and, the first time, hooks DrawAll into the render pipeline's overlay
 * passes. DrawAll goes through the sorted list, and each root canvas walks its tree with one
 * UIDrawContext that carries alpha and clip downwards. Raycast walks the same tree in reverse, so
 * the graphic drawn last is hit first.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScreenKeyboard.h"

namespace Engine {
namespace {

// State shared by all canvases. Adding a canvas or changing an order clears `sorted`, and
// DrawOrder sorts again when next asked.
struct CanvasList {
    std::vector<Canvas*> canvases;
    bool sorted = true;
    long long serial = 0;
    bool overlayInstalled = false;
    int lastDrawn = 0;
};

CanvasList& List() {
    static auto* list = new CanvasList();  // outlives scenes torn down at exit
    return *list;
}

// The corners are computed before `out` is written, so `out` may be one of the inputs, as in
// DrawTree. Without overlap the size is clamped to 0 and the result is false.
bool IntersectPixels(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    out = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return out.w > 0 && out.h > 0;
}

// Flips y-up world units to y-down pixels and rounds outwards, so partly covered pixels are kept.
// With a target 720 high, y 100.5 and height 50 give rows 569 to 620, a height of 51.
SDL_Rect ToPixels(const Rect& world, int targetHeight) {
    const int x0 = static_cast<int>(std::floor(world.x));
    const int x1 = static_cast<int>(std::ceil(world.x + world.width));
    const int y0 = static_cast<int>(std::floor(static_cast<float>(targetHeight) - (world.y + world.height)));
    const int y1 = static_cast<int>(std::ceil(static_cast<float>(targetHeight) - world.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Draws an object, then its children over it. Testing ActiveSelf is enough because the walk has
// already stopped at any inactive ancestor. Alpha and clip are restored on the way out, since
// siblings share the context.
void DrawTree(Transform* t, UIDrawContext& ctx) {
    GameObject* go = t->gameObject();
    if (!go->ActiveSelf()) return;
    auto* rt = dynamic_cast<RectTransform*>(t);
    // Has to come before the mask's bounds are read and before the children, which are laid out
    // from this rectangle.
    if (rt) rt->UpdateLayoutFromParent();

    const float savedAlpha = ctx.alpha;
    const Mask* mask = nullptr;
    // Groups and masks are gathered before anything is drawn, so their place among the components
    // does not matter. A group of 0.5 under another of 0.5 leaves 0.25.
    for (const auto& c : go->Components()) {
        Component* comp = c.get();
        if (!comp->IsAlive() || !comp->Enabled()) continue;
        if (auto* group = dynamic_cast<CanvasGroup*>(comp)) {
            ctx.alpha *= group->alpha;
        } else if (auto* m = dynamic_cast<Mask*>(comp)) {
            mask = m;
        }
    }
    if (ctx.alpha <= 0) {
        ctx.alpha = savedAlpha;
        return;
    }
    for (const auto& c : go->Components()) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (!graphic || !graphic->IsAlive() || !graphic->Enabled()) continue;
        if (mask && !mask->showMaskGraphic) continue;
        graphic->Draw(ctx);
        ++ctx.graphicsDrawn;
    }

    // The clip is set after the object's own graphics, so a mask cuts its children but not itself.
    const bool savedClipped = ctx.clipped;
    const SDL_Rect savedClip = ctx.clip;
    bool drawChildren = true;
    if (mask && rt) {
        SDL_Rect area = ToPixels(rt->WorldBounds(), ctx.painter->TargetHeight());
        // Nested masks can only narrow the area. If nothing is left, the children are skipped and
        // the painter's clip is not touched.
        if (ctx.clipped) drawChildren = IntersectPixels(area, ctx.clip, area);
        drawChildren = drawChildren && area.w > 0 && area.h > 0;
        if (drawChildren) {
            ctx.clipped = true;
            ctx.clip = area;
            ctx.painter->SetClipRect(&area);
        }
    }
    if (drawChildren) {
        for (Transform* child : t->Children()) DrawTree(child, ctx);
    }
    if (mask && drawChildren) {
        ctx.clipped = savedClipped;
        ctx.clip = savedClip;
        ctx.painter->SetClipRect(savedClipped ? &ctx.clip : nullptr);
    }
    ctx.alpha = savedAlpha;
}

// Children are tried before the object's own graphics, and both from last to first, the reverse of
// drawing. A group that does not block raycasts drops its whole subtree, whereas a mask missed by
// the point rules out just the children.
Graphic* RaycastTree(const Transform* t, Vector2 point) {
    const GameObject* go = t->gameObject();
    if (!go->ActiveSelf()) return nullptr;
    const auto* rt = dynamic_cast<const RectTransform*>(t);
    bool childrenReachable = true;
    for (const auto& c : go->Components()) {
        const Component* comp = c.get();
        if (!comp->IsAlive() || !comp->Enabled()) continue;
        if (auto* group = dynamic_cast<const CanvasGroup*>(comp); group && !group->blocksRaycasts) return nullptr;
        if (dynamic_cast<const Mask*>(comp) && rt && !rt->ContainsWorldPoint(point)) childrenReachable = false;
    }
    if (childrenReachable) {
        const auto& children = t->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (Graphic* hit = RaycastTree(*it, point)) return hit;
        }
    }
    const auto& components = go->Components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* graphic = dynamic_cast<Graphic*>(it->get());
        if (!graphic || !graphic->IsAlive() || !graphic->Enabled() || !graphic->raycastTarget) continue;
        if (graphic->Raycast(point)) return graphic;
    }
    return nullptr;
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(Canvas, [](Canvas& c, FieldReader& f) { c.SetSortingOrder(f.Int("sortingOrder", c.SortingOrder())); });

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::IsRootCanvas() const { return transform() && !transform()->Parent(); }

float Canvas::ScaleFactor() const {
    if (!IsRootCanvas()) {
        // The search starts at the parent, so that a nested canvas takes the scale of the one
        // above and does not find itself.
        if (const Transform* parent = transform()->Parent()) {
            if (auto* above = parent->gameObject()->GetComponentInParent<Canvas>()) return above->ScaleFactor();
        }
        return 1;
    }
    // drivenScale is written by DriveLayout, so the layout is brought up to date before it is
    // read.
    if (RectTransform* rt = rectTransform()) rt->UpdateLayout();
    return drivenScale > 0 ? drivenScale : 1;
}

void Canvas::SetSortingOrder(int value) {
    if (value == sortingOrder) return;
    sortingOrder = value;
    List().sorted = false;
}

void Canvas::DriveLayout(RectTransform& rect) {
    if (rect.Parent()) return;  // nested canvases are laid out by their parents
    const int width = Screen::width, height = Screen::height;
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    const float scale = scaler ? scaler->ScaleFor(width, height) : 1.0f;
    // Skips the work while screen and scale are unchanged; the initial width of -1 lets the first
    // call through.
    if (width == drivenWidth && height == drivenHeight && scale == drivenScale) return;
    drivenWidth = width;
    drivenHeight = height;
    drivenScale = scale;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Size times scale covers the screen: 1920x1080 at scale 1.5 gives 1280x720 units, centred at
    // (960, 540).
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta({w / scale, h / scale});
    rect.SetAnchoredPosition({w * 0.5f, h * 0.5f});
    rect.SetLocalEulerAngles({});
    rect.SetLocalScale({scale, scale, 1});
}

void Canvas::Awake() {
    if (RectTransform* rt = rectTransform()) rt->SetLayoutDriver(this);
}

void Canvas::OnEnable() {
    Register();
    Scene* scene = gameObject()->GetScene();
    if (scene && !scene->FindObjectOfType<EventSystem>()) {
        // A service of the scene: kept when the scene is cleared for a new screen.
        GameObject* holder = scene->CreateGameObject("EventSystem");
        holder->SetSurvivesSceneChange(true);
        holder->AddComponent<EventSystem>();
    }
}

void Canvas::OnDisable() { Unregister(); }

void Canvas::OnDestroy() {
    Unregister();
    // The rectangle must not keep a pointer to a destroyed canvas.
    if (RectTransform* rt = rectTransform()) rt->SetLayoutDriver(nullptr);
}

void Canvas::Register() {
    auto& list = List();
    if (registered) return;
    // The passes are installed once and shared by all canvases, so a second installation would
    // draw everything twice.
    if (!list.overlayInstalled) {
        RenderPipeline::overlayPasses.Add([](Painter& painter) { Canvas::DrawAll(painter); });
        RenderPipeline::overlayPasses.Add([](Painter& painter) { ScreenKeyboard::DrawOnScreen(painter); },
                                          ScreenKeyboard::OverlayOrder);
        list.overlayInstalled = true;
    }
    registered = true;
    // A new serial on each enabling puts a re-enabled canvas above others of the same sorting
    // order.
    enableSerial = ++list.serial;
    list.canvases.push_back(this);
    list.sorted = false;
}

void Canvas::Unregister() {
    if (!registered) return;
    registered = false;
    // Erasing keeps the remaining order, so `sorted` stays valid.
    std::erase(List().canvases, this);
}

const std::vector<Canvas*>& Canvas::DrawOrder() {
    auto& list = List();
    if (!list.sorted) {
        std::stable_sort(list.canvases.begin(), list.canvases.end(), [](const Canvas* a, const Canvas* b) {
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            return a->enableSerial < b->enableSerial;
        });
        list.sorted = true;
    }
    return list.canvases;
}

void Canvas::Draw(Painter& painter) {
    // Nested canvases are in the list too; they are skipped here because DrawTree reaches them
    // through their root.
    if (!IsRootCanvas() || !IsActiveAndEnabled()) return;
    UIDrawContext ctx;
    ctx.painter = &painter;
    ctx.scale = ScaleFactor();
    DrawTree(transform(), ctx);
    List().lastDrawn += ctx.graphicsDrawn;
}

Graphic* Canvas::Raycast(Vector2 screenPoint) const {
    if (!IsRootCanvas() || !IsActiveAndEnabled()) return nullptr;
    if (RectTransform* rt = rectTransform()) rt->UpdateLayout();
    return RaycastTree(transform(), screenPoint);
}

void Canvas::DrawAll(Painter& painter) {
    auto& list = List();
    list.lastDrawn = 0;
    const auto& order = DrawOrder();
    // Indexing with a fresh size check tolerates a list that grows or shrinks during a draw, where
    // iterators would be invalidated.
    for (std::size_t i = 0; i < order.size(); ++i) order[i]->Draw(painter);
}

int Canvas::LastDrawnGraphics() { return List().lastDrawn; }

}  // namespace Engine

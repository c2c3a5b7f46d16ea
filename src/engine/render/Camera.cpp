/*
 * Keeps a registry of living cameras and converts points between world, viewport, screen and
 * target pixels. World conversions are built from WorldToView and ViewToViewport, and the reverse
 * ones invert that product, so both directions stay in agreement. In these products the rightmost
 * transform acts first. Sizes are taken from the target texture or the screen at the moment of the
 * call, so a changed rect, texture or Transform counts at once. The registration near the end
 * fills a camera from a FieldReader.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/RenderTexture.h"

namespace Engine {
namespace {
std::vector<Camera*>& Cameras() {
    // Never freed: cameras of a scene that outlives main's statics may still unregister.
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}
std::uint64_t nextCameraIndex = 0;

Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
Affine2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
}  // namespace

// Appending here keeps the registry in creation order, which main and allCameras rely on; the
// first camera gets index 1.
Camera::Camera() : creationIndex(++nextCameraIndex) { Cameras().push_back(this); }

Camera::~Camera() {
    std::erase(Cameras(), this);
    // Keeps current from returning a destroyed camera if it is deleted while being drawn.
    if (currentCamera == this) currentCamera = nullptr;
}

const std::vector<Camera*>& Camera::Registry() { return Cameras(); }

int Camera::TargetWidth() const { return targetTexture ? targetTexture->Width() : Screen::width; }
int Camera::TargetHeight() const { return targetTexture ? targetTexture->Height() : Screen::height; }

Rect Camera::PixelRect() const {
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::Aspect() const {
    const Rect px = PixelRect();
    // Half the width of a 1080 by 1920 target gives 540 / 1920 = 0.28125; a rect without height
    // counts as square, which avoids dividing by zero.
    return px.height > 0 ? px.width / px.height : 1.0f;
}

// Undoes the camera's placement: first a move by minus its position, then a turn by minus its
// angle. The Transform's scale is not used, so scaling the object does not zoom.
Affine2D Camera::WorldToView() const {
    const Transform* t = transform();
    if (!t) return {};
    const Vector3 position = t->Position();
    const float degrees = t->Rotation2D();
    Affine2D turn;
    if (degrees != 0) {
        const float c = std::cos(-degrees * Deg2Rad), s = std::sin(-degrees * Deg2Rad);
        turn = {c, -s, s, c, 0, 0};
    }
    return turn * Translate(-position.x, -position.y);
}

Affine2D Camera::ViewToViewport() const {
    // A size of zero or less is replaced by a tiny one, since the height is a divisor below. With
    // size 5 and aspect 0.5 the half width is 2.5, so view x 2.5 becomes 2.5 * 0.2 + 0.5 = 1, the
    // right edge.
    const float halfHeight = orthographicSize > 0 ? orthographicSize : 1e-4f;
    const float halfWidth = halfHeight * Aspect();
    return Translate(0.5f, 0.5f) * Scale(0.5f / halfWidth, 0.5f / halfHeight);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector2 v = (ViewToViewport() * WorldToView()).Point({world.x, world.y});
    // z bypasses the matrices: it is the offset from the camera, so world z 0 seen from z -10
    // gives 10, and ViewportToWorldPoint adds the camera's z back.
    const float cameraZ = transform() ? transform()->Position().z : 0.0f;
    return {v.x, v.y, world.z - cameraZ};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Vector2 w = (ViewToViewport() * WorldToView()).Inverse().Point({viewport.x, viewport.y});
    const float cameraZ = transform() ? transform()->Position().z : 0.0f;
    return {w.x, w.y, cameraZ + viewport.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const Rect px = PixelRect();
    return {px.x + viewport.x * px.width, px.y + viewport.y * px.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Rect px = PixelRect();
    return {px.width != 0 ? (screen.x - px.x) / px.width : 0.0f, px.height != 0 ? (screen.y - px.y) / px.height : 0.0f,
            screen.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }
Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Affine2D Camera::WorldToTargetPixels() const {
    const Rect px = PixelRect();
    const Affine2D viewportToScreen = Translate(px.x, px.y) * Scale(px.width, px.height);
    // Flips y about the full target height, not the rect's: with 1920 pixels, screen y 0 becomes
    // 1920 and 1920 becomes 0.
    const Affine2D screenToPixels{1, 0, 0, -1, 0, static_cast<float>(TargetHeight())};
    return screenToPixels * viewportToScreen * ViewToViewport() * WorldToView();
}

Rect Camera::WorldViewRect() const {
    const Affine2D toWorld = (ViewToViewport() * WorldToView()).Inverse();
    // All four corners are needed because a turned camera's extremes can lie at any of them; a 10
    // by 10 view turned 45 degrees yields a box about 14.14 wide.
    const Vector2 corners[4] = {toWorld.Point({0, 0}), toWorld.Point({1, 0}), toWorld.Point({1, 1}), toWorld.Point({0, 1})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Camera* Camera::main() {
    for (Camera* camera : Cameras()) {
        if (camera->IsActiveAndEnabled() && camera->gameObject()->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> found;
    for (Camera* camera : Cameras()) {
        if (camera->IsActiveAndEnabled()) found.push_back(camera);
    }
    return found;
}

Camera* Camera::current() { return currentCamera; }

namespace {
CameraClearFlags ParseClearFlags(FieldReader& f, const std::string& text) {
    if (text == "SolidColor") return CameraClearFlags::SolidColor;
    if (text == "Depth") return CameraClearFlags::Depth;
    if (text == "Nothing") return CameraClearFlags::Nothing;
    // Relies on Fail not returning, as no value follows it.
    f.Fail("clearFlags", "expected \"SolidColor\", \"Depth\" or \"Nothing\"");
}

// A mask as a number, or as a list of layer numbers.
std::uint32_t ReadMask(FieldReader& f, std::uint32_t fallback);
}  // namespace

// A read either passes the present value as its fallback or is guarded by Has, so a missing field
// keeps the component's default.
INKBLOOM_REGISTER_COMPONENT(Camera, [](Camera& c, FieldReader& f) {
    c.orthographicSize = f.Float("orthographicSize", c.orthographicSize);
    c.backgroundColor = f.ColorValue("backgroundColor", c.backgroundColor);
    if (f.Has("clearFlags")) c.clearFlags = ParseClearFlags(f, f.String("clearFlags", ""));
    c.cullingMask = ReadMask(f, c.cullingMask);
    c.depth = f.Float("depth", c.depth);
    if (f.Has("rect")) {
        const auto values = f.FloatList("rect");
        if (values.size() != 4) f.Fail("rect", "expected [x, y, width, height]");
        c.rect = {values[0], values[1], values[2], values[3]};
    }
    if (f.Has("targetTexture")) {
        const auto size = f.Vector2Value("targetTexture", {0, 0});
        c.targetTexture = RenderTexture::Create(static_cast<int>(size.x), static_cast<int>(size.y), c.Name());
        if (!c.targetTexture) f.Fail("targetTexture", "expected [width, height] in pixels");
    }
});

namespace {
std::uint32_t ReadMask(FieldReader& f, std::uint32_t fallback) {
    const nlohmann::json* raw = f.Raw("cullingMask");
    if (!raw) return fallback;
    // The cast keeps the low 32 bits, so -1 selects all layers.
    if (raw->is_number_integer()) return static_cast<std::uint32_t>(raw->get<long long>());
    if (!raw->is_array()) f.Fail("cullingMask", "expected a number or a list of layers");
    std::uint32_t mask = 0;
    for (const auto& layer : *raw) {
        // Checked before the shift, since shifting a 32-bit value by 32 or more, or by a negative
        // count, is undefined. The list [0, 3] gives 1 | 8 = 9; an empty list gives 0, no layers.
        if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31)
            f.Fail("cullingMask", "layers are numbers 0..31");
        mask |= 1u << layer.get<int>();
    }
    return mask;
}
}  // namespace

}  // namespace Engine

// An orthographic camera. It sees `orthographicSize` world units above and below its
// centre and as much sideways as its target's aspect allows; it draws into its
// targetTexture or, without one, onto the screen. Screen points are pixels with the
// origin at the bottom-left and y up; viewport points are 0..1 over the camera's rect.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/CallbackList.h"
#include "engine/render/RenderTypes.h"

namespace Engine {

class Painter;
class RenderTexture;

enum class CameraClearFlags {
    SolidColor,  // fill with backgroundColor first
    Depth,       // keep what is there (drawn over the cameras before it)
    Nothing,
};

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: layer n is drawn
    float depth = 0;                          // cameras draw in increasing depth
    Rect rect{0, 0, 1, 1};                    // part of the target used, in 0..1 (y up)
    std::shared_ptr<RenderTexture> targetTexture;

    // Before the camera chooses its target and clears it (a hook may set targetTexture),
    // and after its renderers are drawn (the painter still draws on its target).
    CallbackList<void(Camera&, Painter&)> onPreRender;
    CallbackList<void(Camera&, Painter&)> onPostRender;

    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) != 0; }

    // Pixel size of what it draws on: its target texture, or the screen.
    int TargetWidth() const;
    int TargetHeight() const;
    // The camera's rect in target pixels (y up).
    Rect PixelRect() const;
    float Aspect() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // The world rectangle in view (its bounding box when the camera is turned).
    Rect WorldViewRect() const;
    // World to target pixels (y down), what its renderers are drawn with.
    Affine2D WorldToTargetPixels() const;

    std::uint64_t CreationIndex() const { return creationIndex; }

    // The first enabled camera tagged "MainCamera", or nullptr.
    static Camera* main();
    // Enabled cameras on active objects, in creation order.
    static std::vector<Camera*> allCameras();
    // The camera being drawn now (during its render hooks), else nullptr.
    static Camera* current();

    // Every camera that exists (enabled or not), creation order; for the render pipeline.
    static const std::vector<Camera*>& Registry();

    std::string TypeName() const override { return "Camera"; }

private:
    friend class RenderPipeline;
    // World to camera-local (turned and moved so that the camera is at the origin).
    Affine2D WorldToView() const;
    // Camera-local to viewport 0..1.
    Affine2D ViewToViewport() const;

    std::uint64_t creationIndex;
    static inline Camera* currentCamera = nullptr;
};

}  // namespace Engine

// Draws the liquid as one smooth body. Sits on the liquid camera, which sees only the
// particle pictures (its culling mask); each drawn frame, before anything is drawn, the
// pictures are splatted into the 768 x 1024 liquid texture, blurred and thresholded on
// the CPU (LiquidPass) and shown on `targetRnderer`. Water takes the colour of
// `targetRnderer`'s material "_Color" (the flow controller's liquid plane), shaded into
// the picture so the plane draws it untinted; gas and lava keep looks of their own and
// are shown on a second plane the component makes beside it. Only the rectangle the
// liquid covers is shaded, uploaded and drawn; with nothing splatted the planes are off.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "game/liquid/LiquidPass.h"

namespace Engine {
class Camera;
class Material;
class MeshQuadRenderer;
class StreamingTexture;
}  // namespace Engine

namespace Game {

class LiquidCameraSupport : public Engine::Component {
public:
    // The layer of the particle pictures: only the liquid camera sees it.
    static constexpr int LiquidLayer = 9;
    // The shown picture is twice the blurred field's size (384 x 512), for a smooth edge.
    static constexpr int OutputScale = 2;
    static constexpr int OutputWidth = LiquidPass::Width * OutputScale;
    static constexpr int OutputHeight = LiquidPass::Height * OutputScale;

    int iterations = 3;
    float blurSpread = 0.6f;
    Engine::Color mainColor = Engine::Color::White();
    float AlphaCutoff = 0.5f;
    float Stoke = 0.1f;
    Engine::Color StokeColor = Engine::Color::White();
    float Stoke2 = 0.1f;
    Engine::Color StokeColor2 = Engine::Color::White();
    // The plane that shows the water; its material tints it.
    Engine::Ref<Engine::MeshQuadRenderer> targetRnderer;
    std::shared_ptr<Engine::StreamingTexture> liquid_tx;
    // Gas and lava, when a level has them.
    Engine::Ref<Engine::MeshQuadRenderer> otherRenderer;
    std::shared_ptr<Engine::StreamingTexture> other_tx;

    // The output material, shared by every liquid camera ("_Color", "_Cutoff", "_Stroke", ...).
    static const std::shared_ptr<Engine::Material>& OutputMaterial();

    // One frame of the pass; every drawn frame of its scene calls it before anything is
    // drawn (frames that are not drawn skip it), tests call it directly.
    void RenderLiquid();
    const LiquidPass* PassFor(int kind) const { return passes[static_cast<std::size_t>(kind)].get(); }
    // The shaded water (in the plane's water colour) and the other kinds, RGBA, top row
    // first. Clear outside the shown areas.
    const std::vector<std::uint8_t>& Pixels() const { return pixels; }
    const std::vector<std::uint8_t>& OtherPixels() const { return otherPixels; }
    // The part of each picture the last frame shaded and its plane shows (empty: the
    // plane is switched off).
    const PixelArea& WaterArea() const { return waterArea; }
    const PixelArea& OtherArea() const { return otherArea; }
    // The world rectangle the liquid texture covers.
    Engine::Rect ViewRect() const;

    ~LiquidCameraSupport() override;
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Camera* GetCamera();
    LiquidLook LookFor(int kind) const;

    Engine::Ref<Engine::Camera> mCamera;
    int beforeFrameId = 0;  // in RenderPipeline::beforeFrame
    std::array<std::unique_ptr<LiquidPass>, 3> passes;  // water, gas, lava; made when first needed
    std::array<bool, 3> used{};
    // Shows `area` of the picture `rgba` on `plane`: the area's place, texture part and the
    // parts of it with content.
    void Show(Engine::MeshQuadRenderer* plane, const std::shared_ptr<Engine::StreamingTexture>& texture,
              const Engine::Rect& view, const PixelArea& area, const std::vector<std::uint8_t>& rgba);
    PixelArea waterArea;  // of `pixels`, shown and cleared next frame
    PixelArea otherArea;  // of `otherPixels`

    std::vector<std::uint8_t> pixels;       // water
    std::vector<std::uint8_t> otherPixels;  // gas and lava
    std::vector<std::uint8_t> layer;        // one kind's shading before it is laid over the other
    std::vector<std::uint8_t> columns;      // Show's scratch: which columns of a band have content
    std::vector<PixelArea> contentParts;    // Show's scratch
};

}  // namespace Game

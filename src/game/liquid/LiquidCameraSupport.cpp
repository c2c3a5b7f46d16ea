#include "game/liquid/LiquidCameraSupport.h"

#include <algorithm>
#include <utility>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/StreamingTexture.h"
#include "game/liquid/FlowObject.h"

namespace Game {
namespace {
using Engine::Color;

constexpr float kAspect = static_cast<float>(LiquidPass::SourceWidth) / LiquidPass::SourceHeight;
constexpr int kWater = static_cast<int>(FlowObjectState::WATER);
constexpr int kGas = static_cast<int>(FlowObjectState::GAS);
constexpr int kLava = static_cast<int>(FlowObjectState::LAVA);

constexpr std::size_t kPitch = static_cast<std::size_t>(LiquidCameraSupport::OutputWidth) * 4;

// `over` laid on `under` inside `area`, both RGBA bytes with straight alpha.
void LayOver(const std::vector<std::uint8_t>& over, std::vector<std::uint8_t>& under, const PixelArea& area) {
    for (int y = area.y0; y <= area.y1; ++y) {
        for (std::size_t i = y * kPitch + area.x0 * 4u; i < y * kPitch + (area.x1 + 1u) * 4u; i += 4) {
        const unsigned a = over[i + 3];
        if (a == 0) continue;
        if (a == 255) {
            std::copy_n(&over[i], 4, &under[i]);
            continue;
        }
        for (int c = 0; c < 3; ++c) under[i + c] = static_cast<std::uint8_t>((over[i + c] * a + under[i + c] * (255 - a)) / 255);
        under[i + 3] = static_cast<std::uint8_t>(a + under[i + 3] * (255 - a) / 255);
        }
    }
}

void ClearArea(std::vector<std::uint8_t>& rgba, const PixelArea& area) {
    for (int y = area.y0; y <= area.y1; ++y) {
        std::fill_n(rgba.begin() + static_cast<long>(y * kPitch + area.x0 * 4u), area.Width() * 4, 0);
    }
}

// Grown to even texels: the picture is shown at 2.5 screen pixels a texel, so an area
// starting on an even texel lands on whole screen pixels, where the whole picture did.
PixelArea Aligned(const PixelArea& area) {
    if (area.Empty()) return {};
    return PixelArea{area.x0 & ~1, area.y0 & ~1, area.x1 | 1, area.y1 | 1}.Clamped(LiquidCameraSupport::OutputWidth,
                                                                                     LiquidCameraSupport::OutputHeight);
}

// The parts of `area` that have content, for the plane to draw instead of all of it: bands
// of BandRows rows, each cut into runs of columns with a texel that is not clear (runs
// closer than MergeGap joined, so a body with holes stays one part). Each run keeps a clear
// texel either side, where the smooth scaling fades the edge, and even texels as the area
// does. Empty: one part would be the whole area.
constexpr int BandRows = 16;
constexpr int MergeGap = 12;
void ContentParts(const std::vector<std::uint8_t>& rgba, const PixelArea& area, std::vector<std::uint8_t>& columns,
                  std::vector<PixelArea>& parts) {
    parts.clear();
    if (area.Empty()) return;
    columns.assign(LiquidCameraSupport::OutputWidth, 0);
    for (int y0 = area.y0; y0 <= area.y1; y0 += BandRows) {
        const int y1 = std::min(y0 + BandRows - 1, area.y1);
        std::fill(columns.begin() + area.x0, columns.begin() + area.x1 + 1, 0);
        for (int y = y0; y <= y1; ++y) {
            const std::uint8_t* alpha = rgba.data() + y * kPitch + 3;
            for (int x = area.x0; x <= area.x1; ++x) columns[static_cast<std::size_t>(x)] |= alpha[x * 4];
        }
        int first = -1, last = -1;
        auto close = [&] {
            if (first < 0) return;
            parts.push_back(Aligned(PixelArea{first - 1, y0, last + 1, y1}.Clamped(LiquidCameraSupport::OutputWidth,
                                                                                   LiquidCameraSupport::OutputHeight)));
            first = -1;
        };
        for (int x = area.x0; x <= area.x1; ++x) {
            if (!columns[static_cast<std::size_t>(x)]) continue;
            if (first >= 0 && x - last > MergeGap) close();
            if (first < 0) first = x;
            last = x;
        }
        close();
    }
    if (parts.size() == 1 && parts.front().x0 <= area.x0 && parts.front().x1 >= area.x1 &&
        parts.front().y0 <= area.y0 && parts.front().y1 >= area.y1) {
        parts.clear();
    }
}

// Only the area goes to the texture; the rest of it is never shown.
void Upload(const std::shared_ptr<Engine::StreamingTexture>& texture, const std::vector<std::uint8_t>& rgba,
            const PixelArea& area) {
    if (!texture || area.Empty()) return;
    texture->UpdateArea(rgba.data() + area.y0 * kPitch + area.x0 * 4u, static_cast<int>(kPitch), area.x0, area.y0,
                        area.Width(), area.Height());
}
}  // namespace

INKBLOOM_REGISTER_COMPONENT(LiquidCameraSupport, [](LiquidCameraSupport& s, Engine::FieldReader& f) {
    s.iterations = f.Int("iterations", s.iterations);
    s.blurSpread = f.Float("blurSpread", s.blurSpread);
    s.mainColor = f.ColorValue("mainColor", s.mainColor);
    s.AlphaCutoff = f.Float("AlphaCutoff", s.AlphaCutoff);
    s.Stoke = f.Float("Stoke", s.Stoke);
    s.StokeColor = f.ColorValue("StokeColor", s.StokeColor);
    s.Stoke2 = f.Float("Stoke2", s.Stoke2);
    s.StokeColor2 = f.ColorValue("StokeColor2", s.StokeColor2);
    f.ObjectReference("targetRnderer", [&s](Engine::GameObject* o) {
        s.targetRnderer = o ? o->GetComponent<Engine::MeshQuadRenderer>() : nullptr;
    });
});

const std::shared_ptr<Engine::Material>& LiquidCameraSupport::OutputMaterial() {
    static const std::shared_ptr<Engine::Material> material = Engine::Material::Create("LiquidOutput");
    return material;
}

Engine::Camera* LiquidCameraSupport::GetCamera() {
    if (!mCamera) mCamera = GetComponent<Engine::Camera>();
    return mCamera.Get();
}

Engine::Rect LiquidCameraSupport::ViewRect() const {
    const Engine::Camera* camera = mCamera.Get();
    const float halfHeight = camera ? camera->orthographicSize : 5.0f;
    const Engine::Vector3 centre = transform()->Position();
    return {centre.x - halfHeight * kAspect, centre.y - halfHeight, 2 * halfHeight * kAspect, 2 * halfHeight};
}

LiquidLook LiquidCameraSupport::LookFor(int kind) const {
    LiquidLook look;
    look.iterations = iterations;
    look.blurSpread = blurSpread;
    look.alphaCutoff = AlphaCutoff;
    look.stroke = Stoke;
    look.stroke2 = Stoke2;
    // The plane's material applies mainColor when the picture is shown.
    if (kind == kWater) {
        look.strokeColor = StokeColor;
        look.strokeColor2 = StokeColor2;
    } else if (kind == kGas) {
        // A pale, see-through mist: a light body with a white sheen inside and a steel
        // grey rim, so it still shows over the pale paper and the glass.
        look.mainColor = Color(0.80f, 0.84f, 0.95f, 0.6f);    // a cool pale blue, see-through
        look.strokeColor = Color(0.55f, 0.58f, 0.68f, 0.75f);  // Steel
        look.strokeColor2 = Color(1, 1, 1, 0.7f);
        look.alphaCutoff = AlphaCutoff * 0.8f;
    } else {
        // Lava: hot orange-red, opaque, a dark crust at the rim and a yellow glow inside it.
        look.mainColor = Color(1.0f, 0.42f, 0.12f, 1);
        look.strokeColor = Color(0.58f, 0.12f, 0.05f, 1);
        look.strokeColor2 = Color(1.0f, 0.78f, 0.24f, 1);  // Gold
    }
    return look;
}

void LiquidCameraSupport::Awake() {
    if (beforeFrameId) return;
    beforeFrameId = Engine::RenderPipeline::beforeFrame.Add([this](Engine::Scene& scene) {
        if (IsActiveAndEnabled() && gameObject()->GetScene() == &scene) RenderLiquid();
    });
}

void LiquidCameraSupport::OnDestroy() {
    if (beforeFrameId) Engine::RenderPipeline::beforeFrame.Remove(beforeFrameId);
    beforeFrameId = 0;
}

// Freed without its destroy hook (a scene torn down at exit): it still leaves the list.
LiquidCameraSupport::~LiquidCameraSupport() { OnDestroy(); }

void LiquidCameraSupport::RenderLiquid() {
    Engine::Camera* camera = GetCamera();
    if (!camera) return;
    const Engine::Rect view = ViewRect();
    const float pixelsPerUnit = LiquidPass::SourceHeight / view.height;

    for (auto& pass : passes) {
        if (pass) pass->Clear();
    }
    used = {};
    // The particle pictures: every shown sprite on a layer the liquid camera sees.
    for (Engine::Renderer* renderer : Engine::Renderer::Registry()) {
        auto* sprite = dynamic_cast<Engine::SpriteRenderer*>(renderer);
        if (!sprite || !sprite->IsActiveAndEnabled() || !camera->SeesLayer(sprite->gameObject()->Layer())) continue;
        const auto bounds = sprite->Bounds();
        if (!bounds) continue;
        const FlowObject* particle = sprite->gameObject()->GetComponentInParent<FlowObject>();
        int kind = particle ? static_cast<int>(particle->currentState) : kWater;
        if (kind < 0 || kind > kLava) kind = kWater;
        auto& pass = passes[static_cast<std::size_t>(kind)];
        if (!pass) pass = std::make_unique<LiquidPass>();
        used[static_cast<std::size_t>(kind)] = true;
        const Engine::Vector2 centre{bounds->x + bounds->width * 0.5f, bounds->y + bounds->height * 0.5f};
        pass->Splat({(centre.x - view.x) * pixelsPerUnit, (centre.y - view.y) * pixelsPerUnit},
                    bounds->width * 0.5f * pixelsPerUnit, sprite->color.a);
    }

    const std::size_t bytes = static_cast<std::size_t>(OutputWidth) * OutputHeight * 4;
    constexpr int pitch = OutputWidth * 4;
    Engine::MeshQuadRenderer* plane = targetRnderer.Get();
    // The water colour goes into the shaded picture: the plane then draws it untinted.
    const Color water = mainColor * (plane ? plane->MaterialColor() : Color::White());

    // The pictures stay clear outside what the last frame shaded: only that is cleared.
    if (pixels.size() != bytes) pixels.assign(bytes, 0);
    ClearArea(pixels, waterArea);
    waterArea = {};
    if (used[kWater]) {
        const LiquidLook look = LookFor(kWater);
        passes[kWater]->Filter(look.iterations, look.blurSpread);
        passes[kWater]->Shade(look, water, pixels.data(), pitch, OutputScale);
        waterArea = Aligned(passes[kWater]->ShadedArea());
    }
    const bool others = used[kGas] || used[kLava];
    if (others && otherPixels.size() != bytes) otherPixels.assign(bytes, 0);
    ClearArea(otherPixels, otherArea);
    otherArea = {};
    for (int kind : {kGas, kLava}) {
        if (!used[static_cast<std::size_t>(kind)]) continue;
        LiquidPass& pass = *passes[static_cast<std::size_t>(kind)];
        const LiquidLook look = LookFor(kind);
        pass.Filter(look.iterations, look.blurSpread);
        if (otherArea.Empty()) {
            pass.Shade(look, mainColor, otherPixels.data(), pitch, OutputScale);
            otherArea = Aligned(pass.ShadedArea());
        } else {
            if (layer.size() != bytes) layer.assign(bytes, 0);
            pass.Shade(look, mainColor, layer.data(), pitch, OutputScale);
            const PixelArea area = pass.ShadedArea();
            LayOver(layer, otherPixels, area);
            ClearArea(layer, area);
            otherArea.Add(Aligned(area));
        }
    }

    const auto& output = OutputMaterial();
    output->SetColor("_Color", mainColor);
    output->SetFloat("_Cutoff", AlphaCutoff);
    output->SetFloat("_Stroke", Stoke);
    output->SetColor("_StrokeColor", StokeColor);
    output->SetFloat("_Stroke2", Stoke2);
    output->SetColor("_StrokeColor2", StokeColor2);

    if (!liquid_tx) liquid_tx = Engine::StreamingTexture::Create(OutputWidth, OutputHeight, "LiquidTexture");
    Upload(liquid_tx, pixels, waterArea);
    if (plane) {
        if (!plane->material) plane->material = Engine::Material::Create("LiquidPlane");
        plane->material->SetMainTexture(liquid_tx);
        plane->color = mainColor;
        Show(plane, liquid_tx, view, waterArea, pixels);
    }
    if (!otherArea.Empty() && !other_tx) other_tx = Engine::StreamingTexture::Create(OutputWidth, OutputHeight, "LiquidOther");
    if (other_tx) Upload(other_tx, otherPixels, otherArea);
    if (!otherArea.Empty() && !otherRenderer && plane) {
        Engine::GameObject* go = Engine::GameObject::Create("LiquidOther", plane->transform()->Parent());
        go->SetLayer(plane->gameObject()->Layer());
        otherRenderer = go->AddComponent<Engine::MeshQuadRenderer>();
        otherRenderer->sortingLayer = plane->sortingLayer;
        otherRenderer->sortingOrder = plane->sortingOrder;
    }
    if (Engine::MeshQuadRenderer* other = otherRenderer.Get()) {
        other->color = mainColor;
        Show(other, other_tx, view, otherArea, otherPixels);
    }
}

void LiquidCameraSupport::Show(Engine::MeshQuadRenderer* plane, const std::shared_ptr<Engine::StreamingTexture>& texture,
                               const Engine::Rect& view, const PixelArea& area, const std::vector<std::uint8_t>& rgba) {
    // Nothing splatted: nothing to draw (an empty plane still cost a full-screen copy).
    plane->SetEnabled(!area.Empty());
    plane->texture = texture;
    plane->colourInTexture = true;
    plane->parts.clear();
    if (area.Empty()) return;
    constexpr float w = OutputWidth, h = OutputHeight;
    const float left = view.x + static_cast<float>(area.x0) / w * view.width;
    const float right = view.x + static_cast<float>(area.x1 + 1) / w * view.width;
    const float top = view.y + view.height * (1.0f - static_cast<float>(area.y0) / h);
    const float bottom = view.y + view.height * (1.0f - static_cast<float>(area.y1 + 1) / h);
    plane->size = {right - left, top - bottom};
    plane->pivot = {0.5f, 0.5f};
    // The renderer takes whole texels from the texture coordinates, rounding down: both
    // ends go a hundredth of a texel further, and an end at the texture's edge past 1,
    // which the painter clamps to exactly 1.
    constexpr float nudge = 0.01f;
    auto span = [](int first, int end, float size) {
        const float from = (static_cast<float>(first) + nudge) / size;
        const float to = static_cast<float>(end) >= size ? 1.0f + 1e-4f : (static_cast<float>(end) + nudge) / size;
        return std::pair<float, float>(from, to - from);
    };
    const auto [u, du] = span(area.x0, area.x1 + 1, w);
    const auto [v, dv] = span(area.y0, area.y1 + 1, h);
    plane->uvRect = {u, v, du, dv};
    plane->transform()->SetPosition({(left + right) * 0.5f, (top + bottom) * 0.5f, plane->transform()->Position().z});

    ContentParts(rgba, area, columns, contentParts);
    const float across = static_cast<float>(area.Width()), down = static_cast<float>(area.Height());
    for (const PixelArea& part : contentParts) {
        const auto [pu, pdu] = span(part.x0, part.x1 + 1, w);
        const auto [pv, pdv] = span(part.y0, part.y1 + 1, h);
        plane->parts.push_back({{pu, pv, pdu, pdv},
                                {static_cast<float>(part.x0 - area.x0) / across, static_cast<float>(part.y0 - area.y0) / down,
                                 static_cast<float>(part.Width()) / across, static_cast<float>(part.Height()) / down}});
    }
}

}  // namespace Game

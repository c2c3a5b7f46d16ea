#include "game/liquid/LiquidCameraSupport.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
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

// `over` laid on `under`, both RGBA bytes with straight alpha.
void LayOver(const std::vector<std::uint8_t>& over, std::vector<std::uint8_t>& under) {
    for (std::size_t i = 0; i < under.size(); i += 4) {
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

void LiquidCameraSupport::LateUpdate() { RenderLiquid(); }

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
    // Same sizes every frame: no allocation after the first.
    pixels.assign(bytes, 0);
    if (used[kWater]) {
        const LiquidLook look = LookFor(kWater);
        passes[kWater]->Filter(look.iterations, look.blurSpread);
        passes[kWater]->Shade(look, Color::White(), pixels.data(), OutputWidth * 4, OutputScale);
    }
    const bool others = used[kGas] || used[kLava];
    if (others || !otherPixels.empty()) otherPixels.assign(bytes, 0);
    bool first = true;
    for (int kind : {kGas, kLava}) {
        if (!used[static_cast<std::size_t>(kind)]) continue;
        LiquidPass& pass = *passes[static_cast<std::size_t>(kind)];
        const LiquidLook look = LookFor(kind);
        pass.Filter(look.iterations, look.blurSpread);
        if (first) {
            pass.Shade(look, Color::White(), otherPixels.data(), OutputWidth * 4, OutputScale);
            first = false;
        } else {
            layer.resize(bytes);
            pass.Shade(look, Color::White(), layer.data(), OutputWidth * 4, OutputScale);
            LayOver(layer, otherPixels);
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
    liquid_tx->Update(pixels.data(), OutputWidth * 4);
    Engine::MeshQuadRenderer* plane = targetRnderer.Get();
    if (plane) {
        if (!plane->material) plane->material = Engine::Material::Create("LiquidPlane");
        plane->material->SetMainTexture(liquid_tx);
        plane->color = mainColor;
        Show(plane, liquid_tx, view);
    }
    if (!otherPixels.empty()) {
        if (!other_tx) other_tx = Engine::StreamingTexture::Create(OutputWidth, OutputHeight, "LiquidOther");
        other_tx->Update(otherPixels.data(), OutputWidth * 4);
        if (!otherRenderer && plane) {
            Engine::GameObject* go = Engine::GameObject::Create("LiquidOther", plane->transform()->Parent());
            go->SetLayer(plane->gameObject()->Layer());
            otherRenderer = go->AddComponent<Engine::MeshQuadRenderer>();
            otherRenderer->sortingLayer = plane->sortingLayer;
            otherRenderer->sortingOrder = plane->sortingOrder;
        }
        if (Engine::MeshQuadRenderer* other = otherRenderer.Get()) {
            other->color = mainColor;
            Show(other, other_tx, view);
        }
    }
}

void LiquidCameraSupport::Show(Engine::MeshQuadRenderer* plane, const std::shared_ptr<Engine::StreamingTexture>& texture,
                               const Engine::Rect& view) const {
    plane->texture = texture;
    plane->size = {view.width, view.height};
    plane->pivot = {0.5f, 0.5f};
    plane->transform()->SetPosition({view.x + view.width * 0.5f, view.y + view.height * 0.5f,
                                     plane->transform()->Position().z});
}

}  // namespace Game

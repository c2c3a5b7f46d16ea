#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/Resources.h"
#include "engine/Template.h"
#include <SDL.h>

#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/StreamingTexture.h"
#include "game/liquid/FlowObject.h"
#include "game/liquid/LiquidCameraSupport.h"
#include "support/FrameShot.h"
#include "support/GameProcess.h"
#include "support/SceneFixture.h"

using namespace Engine;
using namespace Game;

namespace {

constexpr int kLiquidLayer = 9;

class LiquidCamera : public TestSupport::SceneFixture {
protected:
    LiquidCamera() {
        previousRoot = Resources::Root();
        Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Display::Init(true, 720, 1280);
        GameObject* cameraObject = GameObject::Create("LiquidCamera");
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->orthographicSize = 5;
        camera->cullingMask = 1u << kLiquidLayer;
        camera->SetEnabled(false);  // the pass runs on the CPU; the camera gives view and mask
        support = cameraObject->AddComponent<LiquidCameraSupport>();
        plane = GameObject::Create("LiquidPlane")->AddComponent<MeshQuadRenderer>();
        support->targetRnderer = plane;
        plane->material = Material::Create("metaballPlane");  // the flow controller's liquid plane
        plane->material->SetColor(Color(0.2f, 0.6f, 1.0f, 1));
    }
    ~LiquidCamera() override {
        Display::Shutdown();
        Resources::SetRoot(previousRoot);
    }

    // Renders one real frame through a game camera that does not see the particle layer
    // and returns the screen colour over a world point.
    SDL_Color ScreenColourAt(Vector2 world) {
        if (!gameCamera) {
            GameObject* go = GameObject::Create("GameCamera");
            go->SetTag("MainCamera");
            gameCamera = go->AddComponent<Camera>();
            gameCamera->orthographicSize = 5;
            gameCamera->backgroundColor = Color::Black();
            gameCamera->cullingMask = ~(1u << kLiquidLayer);
        }
        RenderPipeline::RenderFrame(scene);
        SDL_Surface* frame = Display::ReadFrame();
        const Vector3 screen = gameCamera->WorldToScreenPoint(world);
        const int x = static_cast<int>(screen.x), y = frame->h - 1 - static_cast<int>(screen.y);
        const auto* px = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + x * 4;
        Uint8 r, g, b, a;
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(px), frame->format, &r, &g, &b, &a);
        SDL_FreeSurface(frame);
        return {r, g, b, a};
    }
    Camera* gameCamera = nullptr;

    // A particle picture: a white disc of the given world diameter on the liquid layer.
    SpriteRenderer* Drop(Vector2 at, float diameter = 0.3f, int layer = kLiquidLayer) {
        GameObject* go = GameObject::Create("Drop");
        go->SetLayer(layer);
        auto* sprite = go->AddComponent<SpriteRenderer>();
        sprite->sprite = Sprite::Load("Texture/UI/Circle");
        const float native = sprite->sprite->Size().x;
        go->transform()->SetLocalScale({diameter / native, diameter / native, 1});
        go->transform()->SetPosition(at);
        return sprite;
    }

    // The shaded pixel over a world point (the texture's first row is the top).
    const std::uint8_t* PixelAt(Vector2 world) const {
        const Rect view = support->ViewRect();
        constexpr int w = LiquidCameraSupport::OutputWidth, h = LiquidCameraSupport::OutputHeight;
        const int x = static_cast<int>((world.x - view.x) / view.width * w);
        const int y = h - 1 - static_cast<int>((world.y - view.y) / view.height * h);
        return support->Pixels().data() + (static_cast<std::size_t>(y) * w + x) * 4;
    }

    LiquidCameraSupport* support;
    MeshQuadRenderer* plane;
    std::filesystem::path previousRoot;
};

TEST_F(LiquidCamera, NeighbouringDropsMergeIntoOneBodyShownInTheWaterColour) {
    Drop({0.0f, 0.0f});
    Drop({0.24f, 0.0f});
    Drop({2.0f, 2.0f}, 0.3f, 0);  // not on the liquid layer: not part of the liquid
    support->RenderLiquid();

    EXPECT_EQ(PixelAt({0.12f, 0.0f})[3], 255) << "the gap between two touching drops is filled";
    EXPECT_EQ(PixelAt({1.0f, 0.0f})[3], 0) << "clear away from the liquid";
    EXPECT_EQ(PixelAt({2.0f, 2.0f})[3], 0) << "other layers are not liquid";
    ASSERT_TRUE(support->liquid_tx);
    EXPECT_EQ(plane->texture, support->liquid_tx);
    EXPECT_EQ(plane->material->GetTexture("_MainTex"), support->liquid_tx);
    // The plane shows just the part of the liquid camera's view the liquid covers.
    ASSERT_TRUE(plane->IsActiveAndEnabled());
    const auto bounds = plane->Bounds();
    ASSERT_TRUE(bounds);
    const Rect view = support->ViewRect();
    EXPECT_GE(bounds->x, view.x);
    EXPECT_LE(bounds->x + bounds->width, view.x + view.width);
    EXPECT_LT(bounds->x, -0.15f) << "it covers both drops";
    EXPECT_GT(bounds->x + bounds->width, 0.39f);
    EXPECT_LT(bounds->height, 2.0f) << "and not the whole view";
    // The water colour is in the picture itself: the plane draws it untinted.
    const std::uint8_t* inside = PixelAt({0.12f, 0.0f});
    EXPECT_EQ((std::array<int, 3>{inside[0], inside[1], inside[2]}), (std::array<int, 3>{51, 153, 255}));
    EXPECT_TRUE(plane->colourInTexture);

    // On screen the body has the plane's colour; the drops themselves are not drawn.
    const SDL_Color body = ScreenColourAt({0.12f, 0.0f});
    EXPECT_NEAR(body.r, 51, 3);
    EXPECT_NEAR(body.g, 153, 3);
    EXPECT_NEAR(body.b, 255, 3);
    const SDL_Color outside = ScreenColourAt({1.0f, 0.0f});
    EXPECT_EQ(outside.b, 0);
}

TEST_F(LiquidCamera, AWaterColourChangeRecoloursTheLiquidAtOnce) {
    Drop({0, 0});
    Drop({0.1f, 0});
    support->RenderLiquid();
    plane->material->SetColor(Color(1, 0.4f, 0.7f, 1));  // pink chosen in the shop
    support->RenderLiquid();                              // the next frame's liquid
    const SDL_Color c = ScreenColourAt({0.05f, 0});
    EXPECT_NEAR(c.r, 255, 3);
    EXPECT_NEAR(c.g, 102, 3);
    EXPECT_NEAR(c.b, 178, 3);

    support->Stoke = 0.15f;
    support->RenderLiquid();
    const auto& output = LiquidCameraSupport::OutputMaterial();
    EXPECT_FLOAT_EQ(output->GetFloat("_Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ(output->GetFloat("_Stroke"), 0.15f);
    EXPECT_EQ(output->GetColor("_StrokeColor2"), Color::White());
}

TEST_F(LiquidCamera, WithNothingSplattedThePlanesAreOffAndLastFramesLiquidIsGone) {
    support->RenderLiquid();
    EXPECT_FALSE(plane->IsActiveAndEnabled()) << "no liquid yet: nothing drawn";
    EXPECT_TRUE(support->WaterArea().Empty());

    SpriteRenderer* drop = Drop({-1.0f, 1.0f});
    support->RenderLiquid();
    EXPECT_TRUE(plane->IsActiveAndEnabled());
    EXPECT_GT(PixelAt({-1.0f, 1.0f})[3], 0);

    // The drop moves far away: where it was is clear again, where it is now shows.
    drop->transform()->SetPosition({1.5f, -2.0f});
    support->RenderLiquid();
    EXPECT_EQ(PixelAt({-1.0f, 1.0f})[3], 0) << "the last frame's liquid is cleared";
    EXPECT_GT(PixelAt({1.5f, -2.0f})[3], 0);
    // Outside the shown area the whole picture is clear.
    const PixelArea& area = support->WaterArea();
    int stray = 0;
    for (int y = 0; y < LiquidCameraSupport::OutputHeight; ++y) {
        for (int x = 0; x < LiquidCameraSupport::OutputWidth; ++x) {
            const bool shown = x >= area.x0 && x <= area.x1 && y >= area.y0 && y <= area.y1;
            const std::size_t i = (static_cast<std::size_t>(y) * LiquidCameraSupport::OutputWidth + x) * 4;
            stray += !shown && support->Pixels()[i + 3] != 0;
        }
    }
    EXPECT_EQ(stray, 0);

    DestroyImmediate(drop->gameObject());
    support->RenderLiquid();
    EXPECT_FALSE(plane->IsActiveAndEnabled()) << "the liquid is gone: the plane is off again";
    EXPECT_EQ(PixelAt({1.5f, -2.0f})[3], 0);
}

// The shading is work for the picture only: steps that are not drawn (the headless runner's
// --no-render, the level checker) skip it; a drawn frame shades the liquid where it is then.
TEST_F(LiquidCamera, TheLiquidIsShadedForDrawnFramesOnly) {
    SpriteRenderer* drop = Drop({-1.0f, 1.0f});
    StepFrames(5);
    EXPECT_TRUE(support->WaterArea().Empty()) << "stepping alone shades nothing";
    EXPECT_FALSE(support->liquid_tx);

    const SDL_Color shown = ScreenColourAt({-1.0f, 1.0f});
    EXPECT_NEAR(shown.b, 255, 3) << "the drawn frame shows the drop";
    EXPECT_GT(PixelAt({-1.0f, 1.0f})[3], 0);

    drop->transform()->SetPosition({1.5f, -2.0f});
    StepFrames(3);
    EXPECT_GT(PixelAt({-1.0f, 1.0f})[3], 0) << "not redone until the next drawn frame";
    EXPECT_NEAR(ScreenColourAt({1.5f, -2.0f}).b, 255, 3);
    EXPECT_EQ(PixelAt({-1.0f, 1.0f})[3], 0);

    // A frame of another scene leaves this one's liquid alone.
    Scene other;
    RenderPipeline::RenderFrame(other);
    EXPECT_GT(PixelAt({1.5f, -2.0f})[3], 0);

    // Gone with its object: later frames draw without calling it.
    DestroyImmediate(support->gameObject());
    support = nullptr;
    EXPECT_TRUE(RenderPipeline::beforeFrame.Empty());
    RenderPipeline::RenderFrame(scene);
}

// Liquid in three far places (two streams side by side and a pool below): the plane draws
// only the parts with content, and the screen looks as when it drew the whole area.
TEST_F(LiquidCamera, ThePlaneDrawsOnlyWhereTheLiquidIsAndLooksTheSame) {
    for (int i = 0; i < 8; ++i) {
        Drop({-2.0f, 2.0f - 0.2f * static_cast<float>(i)});
        Drop({2.0f, 2.0f - 0.2f * static_cast<float>(i)});
    }
    for (int i = 0; i < 12; ++i) Drop({-0.6f + 0.1f * static_cast<float>(i % 6), -2.5f + 0.1f * static_cast<float>(i / 6)});
    ScreenColourAt({0, 0});
    ASSERT_GE(plane->parts.size(), 3u) << "the gaps between the streams and the pool are not drawn";
    float drawn = 0;
    for (const auto& part : plane->parts) drawn += part.place.width * part.place.height;
    EXPECT_LT(drawn, 0.5f) << "well under the whole covered area";

    auto frame = [&] {
        RenderPipeline::RenderFrame(scene);
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot(Display::ReadFrame(), SDL_FreeSurface);
        return shot;
    };
    const auto inParts = frame();
    support->SetEnabled(false);  // keep this frame's liquid, drawn whole now
    plane->parts.clear();
    const auto whole = frame();
    ASSERT_TRUE(inParts && whole);
    int liquid = 0, differing = 0, largest = 0;
    for (int y = 0; y < whole->h; ++y) {
        const auto* a = static_cast<const std::uint8_t*>(inParts->pixels) + y * inParts->pitch;
        const auto* b = static_cast<const std::uint8_t*>(whole->pixels) + y * whole->pitch;
        for (int i = 0; i < whole->w * 4; i += 4) {
            liquid += b[i + 2] != 0;  // the background is black; the water is blue
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[i + c] - b[i + c]));
            differing += d > 4;  // the scaling's rounding moves a colour by a few steps
            largest = std::max(largest, d);
        }
    }
    ASSERT_GT(liquid, 2000);
    // Where a band of parts meets the next, the smooth scaling does not reach across: an
    // edge crossing it differs in a pixel row on either side.
    EXPECT_LE(differing * 100, liquid) << "at most a pixel in a hundred differs, largest by " << largest;
}

TEST_F(LiquidCamera, GasAndLavaLookDifferentFromWater) {
    // A small pool of real particles of one kind, packed as in a cup.
    auto kindColour = [&](FlowObjectState state) {
        std::vector<GameObject*> drops;
        for (int i = 0; i < 9; ++i) {
            GameObject* drop = Template::Instantiate(FlowObject::TemplatePath);
            EXPECT_NE(drop, nullptr);
            drop->GetComponent<FlowObject>()->SetState(state);
            drop->transform()->SetPosition({0.1f * (i % 3 - 1), 0.1f * (i / 3 - 1)});
            for (SpriteRenderer* s : drop->GetComponentsInChildren<SpriteRenderer>()) s->gameObject()->SetLayer(kLiquidLayer);
            drops.push_back(drop);
        }
        support->RenderLiquid();
        const std::uint8_t* p = PixelAt({0, 0});
        // Water is shaded in its plane's colour; the others have their own colours.
        const auto& pixels = state == FlowObjectState::WATER ? support->Pixels() : support->OtherPixels();
        p = pixels.data() + (p - support->Pixels().data());
        std::array<int, 4> c{p[0], p[1], p[2], p[3]};
        for (GameObject* drop : drops) DestroyImmediate(drop);
        return c;
    };
    const auto water = kindColour(FlowObjectState::WATER);
    const auto gas = kindColour(FlowObjectState::GAS);
    const auto lava = kindColour(FlowObjectState::LAVA);
    EXPECT_GT(water[3], 0);
    EXPECT_LT(gas[3], 200) << "gas is see-through";
    EXPECT_GT(lava[0], lava[2] + 100) << "lava glows orange";
    EXPECT_NE(water, lava);
    EXPECT_TRUE(support->otherRenderer) << "gas and lava get a plane of their own";
}

// One particle of a kind, alone over the level's paper, drawn by the real renderer: its
// colour shows around it and nowhere else. Screenshots: liquid-lone-<kind>.png.
TEST_F(LiquidCamera, ALoneParticleOfEveryKindShowsInItsOwnColour) {
    struct Kind {
        FlowObjectState state;
        const char* name;
        bool (*looks)(const std::uint8_t*);  // RGBA of a screen pixel
    };
    // The paper is (245, 237, 222): warm, red above blue.
    const Kind kinds[] = {
        // The plane's water colour (0.2, 0.6, 1) and its darker rim.
        {FlowObjectState::WATER, "water", [](const std::uint8_t* p) { return p[2] > 150 && p[2] > p[0] + 60; }},
        // A pale grey-blue mist: bluer than the paper and still light.
        {FlowObjectState::GAS, "gas",
         [](const std::uint8_t* p) { return p[2] > p[0] + 6 && p[0] + p[1] + p[2] > 420 && p[1] < 236; }},
        // Hot orange-red with its dark red crust.
        {FlowObjectState::LAVA, "lava",
         [](const std::uint8_t* p) { return p[0] > 130 && p[0] > p[1] + 80 && p[2] < 90; }},
    };
    GameObject* go = GameObject::Create("GameCamera");
    go->SetTag("MainCamera");
    Camera* camera = go->AddComponent<Camera>();
    camera->orthographicSize = 5;
    camera->backgroundColor = Color(0.96f, 0.93f, 0.87f, 1.0f);  // the level's paper
    camera->cullingMask = ~(1u << kLiquidLayer);

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const Vector2 at{-1.3f, 0.8f};
        GameObject* particle = Template::Instantiate(FlowObject::TemplatePath);
        ASSERT_NE(particle, nullptr);
        particle->GetComponent<FlowObject>()->SetState(kind.state);
        particle->transform()->SetPosition(at);
        support->RenderLiquid();
        TestSupport::FrameShot shot;
        shot.Render(scene, TestSupport::ScreenshotFolder() / (std::string("liquid-lone-") + kind.name + ".png"));
        ASSERT_NE(shot.Frame(), nullptr);

        const Vector3 screen = camera->WorldToScreenPoint(at);
        // The picture is 0.225 of a 64-pixel disc at 100 pixels a unit: 0.144 units, about
        // 18 screen pixels at 128 a unit.
        const Rect near{screen.x - 12, screen.y - 12, 24, 24};
        const double share = shot.Share(near, kind.looks);
        EXPECT_GT(share * near.width * near.height, 50) << "the particle shows in its colour";
        EXPECT_GT(shot.Share({screen.x - 3, screen.y - 3, 6, 6}, kind.looks), 0.5) << "its middle too";
        // Nowhere else: the whole screen holds just the pixels near it.
        const Rect all{0, 0, 720, 1280};
        const double elsewhere = shot.Share(all, kind.looks) * all.width * all.height - share * near.width * near.height;
        EXPECT_LT(elsewhere, 1.0) << "no colour away from the particle";
        DestroyImmediate(particle);
    }
}

}  // namespace

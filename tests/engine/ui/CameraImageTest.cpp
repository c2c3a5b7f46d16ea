// A camera shown inside the UI (CameraImage): its pictures land at the element's place
// in the canvas's drawing order, over the backdrop drawn before it and under what is
// drawn after, with their own colours (a half-transparent picture blends once, straight
// onto the backdrop); masks above the element cut it; an inactive camera shows nothing.
#include "engine/ui/CameraImage.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Mask.h"

using namespace Engine;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }
bool Near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgb Sky{100, 180, 240};
constexpr Rgb Grass{0, 200, 0};
constexpr Rgb Cover{250, 250, 250};
// Red at half strength laid once over the sky.
constexpr Rgb HalfRedOverSky{(255 + 100) / 2, 180 / 2, 240 / 2};

// 720 x 1280 (two thirds of a pixel per canvas unit): a sky backdrop over the whole
// canvas, then a 300 x 300 CameraImage in the middle (200 x 200 pixels) showing a camera
// far off to the side that sees one world unit above and below its centre (100 pixels
// per unit there), then a panel over the lower right quarter of the element.
class CameraImageRender : public UiTest::CanvasFixture {
protected:
    CameraImageRender() {
        displayOpen = Display::Init(true, 720, 1280);
        Panel("picSky", CanvasRect(), {0, 0}, {2000, 2000}, Color(Sky.r / 255.0f, Sky.g / 255.0f, Sky.b / 255.0f, 1));
        holder = MakeRect("holder", CanvasRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
        RectTransform* rect = MakeRect("picCamera", holder, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        picture = rect->gameObject()->AddComponent<CameraImage>();
        Panel("picCover", CanvasRect(), {75, -75}, {150, 150}, Color(Cover.r / 255.0f, Cover.g / 255.0f, Cover.b / 255.0f, 1));

        GameObject* cameraObject = GameObject::Create("SideCamera");
        cameraObject->transform()->SetPosition({100, 0, 0});
        camera = cameraObject->AddComponent<Camera>();
        camera->orthographicSize = 1;
        camera->clearFlags = CameraClearFlags::Depth;
        camera->SetEnabled(false);
        picture->camera = camera;

        // 40 x 40 pixel squares, 0.4 units: opaque grass up left, half red up right,
        // grass again down right (under the cover).
        Square({99.5f, 0.5f, 0}, 0, 200, 0, 255);
        Square({100.5f, 0.5f, 0}, 255, 0, 0, 128);
        Square({100.5f, -0.5f, 0}, 0, 200, 0, 255);
    }
    ~CameraImageRender() override {
        if (frame) SDL_FreeSurface(frame);
        Display::Shutdown();
    }
    void SetUp() override { ASSERT_TRUE(displayOpen) << "headless display did not open"; }

    void Square(Vector3 at, int r, int g, int b, int a) {
        std::vector<std::uint8_t> pixels(40 * 40 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<std::uint8_t>(r);
            pixels[i + 1] = static_cast<std::uint8_t>(g);
            pixels[i + 2] = static_cast<std::uint8_t>(b);
            pixels[i + 3] = static_cast<std::uint8_t>(a);
        }
        GameObject* go = GameObject::Create("square");
        go->transform()->SetPosition(at);
        go->AddComponent<SpriteRenderer>()->sprite = Sprite::Create(Texture::FromPixels(40, 40, pixels.data()));
    }
    void Render() {
        if (frame) SDL_FreeSurface(frame);
        RenderPipeline::RenderFrame(scene);
        frame = Display::ReadFrame();
        ASSERT_NE(frame, nullptr);
    }
    // Screen pixel, y up.
    Rgb At(int x, int y) const {
        const auto* p = static_cast<const std::uint8_t*>(frame->pixels) + (frame->h - 1 - y) * frame->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }

    bool displayOpen = false;
    SDL_Surface* frame = nullptr;
    RectTransform* holder = nullptr;
    CameraImage* picture = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraImageRender, TheCamerasPicturesLieOverTheBackdropInTheirOwnColoursAndUnderWhatFollows) {
    Render();
    // The camera is fitted to the element: 200 x 200 pixels around the screen's centre.
    EXPECT_NEAR(camera->rect.x * 720, 260, 1);
    EXPECT_NEAR(camera->rect.y * 1280, 540, 1);
    EXPECT_NEAR(camera->rect.width * 720, 200, 1);
    EXPECT_NEAR(camera->rect.height * 1280, 200, 1);

    EXPECT_TRUE(Near(At(310, 690), Grass)) << At(310, 690) << ": an opaque picture keeps its colour over the sky";
    EXPECT_TRUE(Near(At(410, 690), HalfRedOverSky, 4)) << At(410, 690) << ": a half-transparent one blends once";
    EXPECT_TRUE(Near(At(310, 590), Sky)) << At(310, 590) << ": where the camera draws nothing the backdrop shows";
    EXPECT_TRUE(Near(At(410, 590), Cover)) << At(410, 590) << ": a later sibling covers the camera's picture";
    EXPECT_TRUE(Near(At(200, 690), Sky)) << At(200, 690) << ": nothing outside the element";
    EXPECT_EQ(RenderPipeline::LastFrameStats().cameras, 1) << "the switched-off camera is drawn once, by the element";
}

TEST_F(CameraImageRender, AMaskAboveCutsThePictureAndAnInactiveCameraShowsNothing) {
    // A mask over the left half of the element only.
    RectTransform* clip = MakeRect("clip", holder, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    clip->gameObject()->AddComponent<Mask>();
    picture->transform()->SetParent(clip, false);
    static_cast<RectTransform*>(picture->transform())->SetAnchors({0, 0}, {2, 1});
    Render();
    EXPECT_TRUE(Near(At(310, 690), Grass)) << At(310, 690);
    EXPECT_TRUE(Near(At(410, 690), Sky)) << At(410, 690) << ": cut off by the mask";

    camera->gameObject()->SetActive(false);
    Render();
    EXPECT_TRUE(Near(At(310, 690), Sky)) << At(310, 690);
    EXPECT_EQ(RenderPipeline::LastFrameStats().cameras, 0);
}

}  // namespace

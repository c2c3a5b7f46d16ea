/*
 * Checks how a camera turns screen pixels, viewport fractions and world points into one another,
 * and which camera counts as the main one. The fixture sets a portrait screen and one tagged
 * camera; the tests then move, turn or resize it and compare the results with values worked out by
 * hand. Screen size is global state, so the fixture puts it back afterwards. In each conversion z
 * is the distance in front of the camera: with the camera at z -10, a depth of 10 lands on the
 * plane z 0.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "support/SceneFixture.h"

using namespace Engine;

namespace {

// Tolerance in world units. Pixel results get 0.05 instead, since a float near 2340 has steps of
// about 0.0002 and the rounding adds up over a conversion.
constexpr float Eps = 1e-3f;

void ExpectNear(Vector3 actual, Vector3 expected, float eps = Eps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// A phone screen of 1080x2340 pixels; the half width in world units is 5 * 1080 / 2340.
class CameraConversions : public TestSupport::SceneFixture {
protected:
    CameraConversions() : savedWidth(Screen::width), savedHeight(Screen::height) {
        Screen::width = 1080;
        Screen::height = 2340;
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        camera = go->AddComponent<Camera>();
        // Half the height of the view: 5 gives 10 units over 2340 pixels, or 234 pixels a unit.
        camera->orthographicSize = 5;
    }
    ~CameraConversions() override {
        Screen::width = savedWidth;
        Screen::height = savedHeight;
    }
    static constexpr float HalfWidth = 5.0f * 1080.0f / 2340.0f;
    int savedWidth, savedHeight;
    Camera* camera = nullptr;
};

struct ScreenCase {
    const char* name;
    Vector3 cameraPosition;
    Vector3 screen;
    Vector3 world;
};

TEST_F(CameraConversions, ScreenPointsMapToTheExpectedWorldPoints) {
    const float hw = HalfWidth;
    const ScreenCase cases[] = {
        {"centre at origin", {0, 0, -10}, {540, 1170, 10}, {0, 0, 0}},
        {"bottom-left at origin", {0, 0, -10}, {0, 0, 10}, {-hw, -5, 0}},
        {"top-right at origin", {0, 0, -10}, {1080, 2340, 10}, {hw, 5, 0}},
        {"quarter point", {0, 0, -10}, {270, 585, 10}, {-hw / 2, -2.5f, 0}},
        {"centre off origin", {49, -3, -10}, {540, 1170, 10}, {49, -3, 0}},
        {"bottom-left off origin", {49, -3, -10}, {0, 0, 10}, {49 - hw, -8, 0}},
        {"top edge off origin", {49, -3, -10}, {540, 2340, 10}, {49, 2, 0}},
    };
    // Every case is checked both ways. For the quarter point, pixel 270 of 1080 is a quarter
    // across, so x = (2 * 0.25 - 1) * hw = -hw / 2, and y = -0.5 * 5 = -2.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera->transform()->SetPosition(c.cameraPosition);
        ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world);
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 0.05f);
    }
}

TEST_F(CameraConversions, ConversionsRoundTrip) {
    const Vector3 placements[] = {{0, 0, -10}, {49, 0, -10}, {-7.5f, 12.25f, -10}};
    // The last point has depth 3 instead of 10, so a conversion that lost the depth would fail on
    // the way back.
    const Vector3 screens[] = {{0, 0, 10}, {1080, 2340, 10}, {123.5f, 2001, 10}, {977, 14, 10}, {540, 1170, 3}};
    for (Vector3 placement : placements) {
        camera->transform()->SetPosition(placement);
        for (Vector3 s : screens) {
            ExpectNear(camera->WorldToScreenPoint(camera->ScreenToWorldPoint(s)), s, 0.05f);
            const Vector3 viewport = camera->ScreenToViewportPoint(s);
            ExpectNear(camera->WorldToViewportPoint(camera->ViewportToWorldPoint(viewport)), viewport);
            ExpectNear(camera->ViewportToWorldPoint(viewport), camera->ScreenToWorldPoint(s));
        }
    }
}

TEST_F(CameraConversions, ViewportCornersAreTheEdgesOfTheView) {
    camera->transform()->SetPosition({2, 1, -10});
    ExpectNear(camera->ViewportToWorldPoint({0.5f, 0.5f, 10}), {2, 1, 0});
    ExpectNear(camera->ViewportToWorldPoint({0, 0, 10}), {2 - HalfWidth, -4, 0});
    ExpectNear(camera->ViewportToWorldPoint({1, 1, 10}), {2 + HalfWidth, 6, 0});
    ExpectNear(camera->WorldToViewportPoint({2 + HalfWidth, 1, 0}), {1, 0.5f, 10});
    // The rectangle starts at its lowest x and y: 1 - 5 = -4 is the bottom edge, and its height of
    // 10 reaches up to 6.
    const Rect view = camera->WorldViewRect();
    EXPECT_NEAR(view.x, 2 - HalfWidth, Eps);
    EXPECT_NEAR(view.y, -4, Eps);
    EXPECT_NEAR(view.width, 2 * HalfWidth, Eps);
    EXPECT_NEAR(view.height, 10, Eps);
}

TEST_F(CameraConversions, FollowsTheScreenSizeAndOrthographicSize) {
    EXPECT_NEAR(camera->Aspect(), 1080.0f / 2340.0f, 1e-5f);
    camera->orthographicSize = 10;
    ExpectNear(camera->ScreenToWorldPoint({1080, 2340, 0}), {2 * HalfWidth, 10, 0});
    // The orthographic size fixes the height and the width follows the screen: the half height
    // stays 10 while the half width becomes 10 * 2340 / 1080, about 21.7.
    Screen::width = 2340;  // turned to landscape
    Screen::height = 1080;
    ExpectNear(camera->ScreenToWorldPoint({2340, 1080, 0}), {10 * 2340.0f / 1080.0f, 10, 0});
}

TEST_F(CameraConversions, PartialRectUsesItsOwnAspectAndOffset) {
    camera->rect = {0.5f, 0, 0.5f, 1};  // right half of the screen
    // The rectangle is 540 pixels wide and starts at pixel 540, so its left edge is -hw and its
    // middle is pixel 540 + 270 = 810.
    const float hw = 5.0f * 540.0f / 2340.0f;
    EXPECT_NEAR(camera->Aspect(), 540.0f / 2340.0f, 1e-5f);
    ExpectNear(camera->ScreenToWorldPoint({540, 0, 0}), {-hw, -5, 0});
    ExpectNear(camera->ScreenToWorldPoint({810, 1170, 0}), {0, 0, 0});
    ExpectNear(camera->WorldToScreenPoint({hw, 5, 0}), {1080, 2340, 0}, 0.05f);
}

// A turn by 90 degrees takes the camera's offset (HalfWidth, 0) to (0, HalfWidth) and (0, 5) to
// (-5, 0), both added to the position (1, 2).
TEST_F(CameraConversions, TurnedCameraRoundTripsAndTurnsTheView) {
    camera->transform()->SetPosition({1, 2, -10});
    camera->transform()->SetRotation2D(90);
    // Turned a quarter left: the screen's right edge looks at world +y.
    ExpectNear(camera->ViewportToWorldPoint({1, 0.5f, 10}), {1, 2 + HalfWidth, 0});
    ExpectNear(camera->ViewportToWorldPoint({0.5f, 1, 10}), {1 - 5, 2, 0});
    for (Vector3 s : {Vector3{0, 0, 0}, Vector3{333, 1444, 0}, Vector3{1080, 2340, 0}}) {
        ExpectNear(camera->WorldToScreenPoint(camera->ScreenToWorldPoint(s)), s, 0.05f);
    }
}

TEST_F(CameraConversions, TargetTextureGivesTheAspect) {
    // Pixels now count in the texture, not the screen: 768 / 1024 = 0.75, and the half width is 5
    // * 0.75 = 3.75.
    camera->targetTexture = RenderTexture::Create(768, 1024);
    EXPECT_EQ(camera->TargetWidth(), 768);
    EXPECT_NEAR(camera->Aspect(), 0.75f, 1e-5f);
    ExpectNear(camera->ScreenToWorldPoint({768, 1024, 0}), {3.75f, 5, 0});
}

TEST_F(CameraConversions, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    GameObject* other = GameObject::Create("Liquid Camera");
    Camera* liquid = other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);

    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);  // the other one is not tagged
    other->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), liquid);

    camera->SetEnabled(true);
    EXPECT_EQ(Camera::main(), camera);  // created first
    camera->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), liquid);

    // The first camera is still enabled, but its object is inactive, and that is enough to leave
    // it out.
    const auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], liquid);
}

TEST_F(CameraConversions, DestroyedCameraIsForgotten) {
    // The camera pointer dangles from here on. Main must be empty at once, without waiting for the
    // end of a frame.
    DestroyImmediate(camera->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    StepFrames(1);
    EXPECT_TRUE(Camera::allCameras().empty());
}

TEST(CameraLayers, CullingMaskBitsSelectLayers) {
    Camera camera;
    EXPECT_TRUE(camera.SeesLayer(0));
    EXPECT_TRUE(camera.SeesLayer(31));
    camera.cullingMask = 1u << 8;
    EXPECT_TRUE(camera.SeesLayer(8));
    EXPECT_FALSE(camera.SeesLayer(0));
    EXPECT_FALSE(camera.SeesLayer(9));
    // Layers run from 0 to 31. Shifting a 32-bit mask by 32 or by -1 is undefined in C++, so such
    // layers need an answer without a shift.
    EXPECT_FALSE(camera.SeesLayer(32));
    EXPECT_FALSE(camera.SeesLayer(-1));
}

}  // namespace

// Shared by the UI tests: a scene with a root canvas on a screen of a chosen size, quick
// builders for rectangles, images and buttons, and taps and drags fed through Input.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/SceneFixture.h"

namespace UiTest {

// The default tolerance suits layout units; callers pass a wider one for scaled or turned
// coordinates. A Vector3 handed in is compared by x and y alone.
inline void ExpectNear(Engine::Vector2 actual, Engine::Vector2 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

// A scene whose screen is `width` x `height` pixels with a root canvas "Canvas" scaled
// from an 800 x 1920 reference (height deciding unless told otherwise).
class CanvasFixture : public TestSupport::SceneFixture {
protected:
    // The old values are saved in the initialiser list, before the body overwrites them. Screen
    // and resource root are set before the canvas is created, so its scale and anything loaded
    // later start from this fixture's settings; Input is told the same size so pointer positions
    // match the screen.
    explicit CanvasFixture(int width = 720, int height = 1280)
        : savedWidth(Engine::Screen::width), savedHeight(Engine::Screen::height), savedRoot(Engine::Resources::Root()) {
        Engine::Screen::width = width;
        Engine::Screen::height = height;
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Engine::Input::Reset();
        Engine::Input::SetScreenSize(width, height);
        canvasObject = Engine::GameObject::Create("Canvas", nullptr, std::make_unique<Engine::RectTransform>());
        scaler = canvasObject->AddComponent<Engine::CanvasScaler>();
        canvas = canvasObject->AddComponent<Engine::Canvas>();
    }
    // Screen, Input and the resource root are shared by the whole process, so whatever a test left
    // in them would reach the next one. The destructor of a derived fixture runs before this one.
    ~CanvasFixture() override {
        Engine::Input::Reset();
        Engine::Screen::width = savedWidth;
        Engine::Screen::height = savedHeight;
        Engine::Resources::SetRoot(savedRoot);
    }

    Engine::RectTransform* CanvasRect() const { return canvas->rectTransform(); }

    // `size` is a size delta: with equal anchors it is the size itself, with anchors apart it is
    // added to the span between them, so -40 across a stretched width means 40 units less than the
    // parent.
    static Engine::RectTransform* MakeRect(const std::string& name, Engine::Transform* parent, Engine::Vector2 anchorMin,
                                       Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size,
                                       Engine::Vector2 pivot = {0.5f, 0.5f}) {
        auto* go = Engine::GameObject::Create(name, parent, std::make_unique<Engine::RectTransform>());
        auto* rt = static_cast<Engine::RectTransform*>(go->transform());
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta(size);
        return rt;
    }
    // A centred image of `size` canvas units at `position` from the parent's centre.
    static Engine::Image* Panel(const std::string& name, Engine::Transform* parent, Engine::Vector2 position,
                                Engine::Vector2 size, Engine::Color color = Engine::Color::White()) {
        // Both anchors at the parent's centre, so `size` is the real size and the image does not
        // stretch with the parent.
        auto* rt = MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        auto* image = rt->gameObject()->AddComponent<Engine::Image>();
        image->color = color;
        return image;
    }
    // `clicks` may be null, and then no listener is added. Otherwise the listener keeps the
    // pointer, so the counter must live as long as the button can be clicked.
    static Engine::Button* MakeButton(const std::string& name, Engine::Transform* parent, Engine::Vector2 position,
                                      Engine::Vector2 size, int* clicks) {
        Engine::Image* image = Panel(name, parent, position, size);
        auto* button = image->gameObject()->AddComponent<Engine::Button>();
        if (clicks) button->onClick.AddListener([clicks] { ++*clicks; });
        return button;
    }

    // Screen pixel of a canvas-local point (relative to the canvas centre).
    Engine::Vector2 ScreenOf(Engine::RectTransform* rt) const {
        // The middle between two opposite corners is the centre wherever the pivot lies and
        // however the rectangle is turned. World coordinates serve as pixels because the canvas
        // covers the screen from (0, 0).
        Engine::Vector2 c[4];
        rt->GetWorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }

    // One frame with whatever pointer action the caller queues first.
    void Frame(float dt = 1.0f / 60.0f) { StepFrames(1, dt); }
    // One call is one whole frame: BeginFrame, then the event, then the step in which the scene
    // sees it. A negative `finger` means the mouse; a touch needs the same id in Press, MoveTo and
    // Release.
    void Press(Engine::Vector2 at, std::int64_t finger = -1) {
        Engine::Input::BeginFrame();
        if (finger < 0) {
            Engine::Input::SimulateMouse(Engine::PointerAction::Down, at);
        } else {
            Engine::Input::SimulateFinger(finger, Engine::PointerAction::Down, at);
        }
        Frame();
    }
    void MoveTo(Engine::Vector2 at, std::int64_t finger = -1) {
        Engine::Input::BeginFrame();
        if (finger < 0) {
            Engine::Input::SimulateMouse(Engine::PointerAction::Move, at);
        } else {
            Engine::Input::SimulateFinger(finger, Engine::PointerAction::Move, at);
        }
        Frame();
    }
    void Release(Engine::Vector2 at, std::int64_t finger = -1) {
        Engine::Input::BeginFrame();
        if (finger < 0) {
            Engine::Input::SimulateMouse(Engine::PointerAction::Up, at);
        } else {
            Engine::Input::SimulateFinger(finger, Engine::PointerAction::Up, at);
        }
        Frame();
    }
    // Frames without a pointer event; BeginFrame is still called for each, as in the pointer
    // helpers.
    void Idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Engine::Input::BeginFrame();
            Frame();
        }
    }
    // Press and release fall in separate frames, and one idle frame follows so that work left for
    // the next frame is done before the caller checks.
    void Tap(Engine::Vector2 at) {
        Press(at);
        Release(at);
        Idle();
    }
    // Press, move in `steps` equal moves, release.
    void Drag(Engine::Vector2 from, Engine::Vector2 to, int steps = 6) {
        Press(from);
        // Counting from 1 to `steps` makes the last move land on `to`, so the release adds no
        // jump: from 0 to 60 in 6 steps visits 10, 20 and so on up to 60. The cast keeps the
        // division from being done in integers.
        for (int i = 1; i <= steps; ++i) MoveTo(Engine::Vector2::Lerp(from, to, static_cast<float>(i) / steps));
        Release(to);
    }

    // Values found at construction, put back by the destructor.
    int savedWidth, savedHeight;
    std::filesystem::path savedRoot;
    Engine::GameObject* canvasObject = nullptr;
    Engine::CanvasScaler* scaler = nullptr;
    Engine::Canvas* canvas = nullptr;
};

}  // namespace UiTest

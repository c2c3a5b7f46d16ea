// Turns touches into UI events, once per frame before any Update runs. A touch is tested
// against the raycast-target graphics of every enabled canvas of the scene, the canvas
// with the highest sorting order first and, inside a canvas, the element drawn last
// first; the first graphic hit takes the touch (whatever lies below gets nothing).
//   press: the nearest component above that graphic that takes presses (a Button, a
//          Slider, an InputField) gets OnPointerDown, and OnPointerClick when the touch
//          ends over the same component without having turned into a drag;
//   drag:  moving further than dragThreshold pixels hands the touch to the nearest
//          component that takes drags (a ScrollRect, a Slider); the press is let go.
// The game asks whether a touch began over the UI (so that drawing ignores it).
// Created by the first canvas of a scene; one per scene.
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Scene.h"

namespace Engine {

class Graphic;

class EventSystem : public Component {
public:
    EventSystem();
    ~EventSystem() override;

    static EventSystem* current();

    // Whether the mouse, or any touch, is over a UI element that receives touches now.
    static bool IsPointerOverGameObject();
    // Whether that touch is over such an element now.
    static bool IsPointerOverGameObject(int fingerId);
    // Whether that touch began over such an element (kept for the touch's whole life,
    // including the frame it ends in).
    static bool IsTouchOverUI(int fingerId);

    // The top-most raycast-target graphic under a screen point, or nullptr.
    Graphic* Raycast(Vector2 screenPoint) const;

    // The element with the keyboard focus (an input field), or nullptr.
    Component* Selected() const { return selected.Get(); }
    void SetSelected(Component* component);

    float dragThreshold = 10;  // pixels

    // Reads this frame's touches (the scene calls it at the start of each frame).
    void Process();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct TouchState {
        bool used = false;
        int fingerId = 0;
        bool beganOverUI = false;
        bool overUI = false;
        bool dragging = false;
        bool eligibleForClick = false;
        bool ended = false;
        Vector2 pressPosition;
        Vector2 lastPosition;
        Ref<Component> press;
        Ref<Component> drag;
        long long seenFrame = -1;
    };
    struct FrameHook final : SceneSystem {
        EventSystem* owner = nullptr;
        void FrameStart() override { owner->Process(); }
    };

    TouchState* Find(int fingerId);
    const TouchState* Find(int fingerId) const;
    TouchState* Allocate(int fingerId);
    void Begin(TouchState& s, Vector2 position);
    void Move(TouchState& s, Vector2 position);
    void End(TouchState& s, Vector2 position, bool canceled);

    std::array<TouchState, 10> touches;
    bool mouseOverUI = false;
    Ref<Component> selected;
    FrameHook hook;
    Scene* hookedScene = nullptr;
};

}  // namespace Engine

// Touches, mouse and keys as the game reads them each frame.
//
// Positions are screen pixels with the origin at the bottom-left and y up. On desktop the
// left mouse button is touch 0 (press = Began, drag = Moved, held still = Stationary,
// release = Ended); SDL finger events are touches with their own finger ids.
//
// The frame loop drives it:
//     Input::BeginFrame();                    // phases of the last frame age
//     while (SDL_PollEvent(&e)) Input::HandleEvent(e);
//     script.Apply(frame);                    // headless runs: synthetic events
//     scene.Step(dt);                         // the game reads Input
//
// Each touch, key and button changes state at most once per frame, so nothing that
// happened between two frames is lost: a press and release within one frame show
// Began (or GetKeyDown) in that frame and Ended (GetKeyUp) in the next; moves right
// after the press show as Moved in the next frame; several moves within a frame merge
// into one Moved; the release after a move comes a frame later. An Ended or Canceled
// touch is visible for exactly one frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <SDL_events.h>

#include "engine/Math.h"
#include "engine/input/KeyCode.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, bottom-left origin, y up
    Vector2 deltaPosition;  // movement during this frame
    TouchPhase phase = TouchPhase::Began;
};

// What a pointer did, for synthetic input.
enum class PointerAction { Down, Move, Up, Cancel };

class Input {
public:
    // --- for the frame loop ---
    static void BeginFrame();
    static void HandleEvent(const SDL_Event& event);
    // Size in the units of the mouse events (the window size); used to flip y.
    // Until it is set the screen size of engine/Screen.h applies.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();
    // Forgets every touch, key and pending event (new run, tests).
    static void Reset();

    // --- touches ---
    static int touchCount();
    // Touches in the order they began. Throws std::out_of_range for a bad index.
    static Touch GetTouch(int index);

    // --- mouse: 0 left (the same as touch 0), 1 right, 2 middle ---
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    // --- keys (auto-repeat is not a new press) ---
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // --- text for input fields ---
    // UTF-8 text typed during this frame.
    static const std::string& TextInput();
    static void StartTextInput();
    static void StopTextInput();
    static bool IsTextInputActive();
    // Height of the on-screen keyboard in screen pixels while text input is active; 0
    // when no keyboard shows. The desktop has none, unless the phone's keyboard is stood
    // in for (setting "device.screenKeyboard": true, or SetScreenKeyboard): then, while
    // text input is active, the bottom ScreenKeyboardShare of the screen is the keyboard
    // (drawn by the UI toolkit, ScreenKeyboard), so what lifts itself above the keys can
    // be seen and tested.
    static float KeyboardHeight();
    static constexpr float ScreenKeyboardShare = 0.4f;
    // Turns the stand-in on or off regardless of the setting; Reset goes back to the setting.
    static void SetScreenKeyboard(bool shown);
    static bool ScreenKeyboardEnabled();
    // Whether a point (pixels, y up) lies on the keyboard now shown: such a touch belongs
    // to the keys, not to the UI beneath them.
    static bool IsOverScreenKeyboard(Vector2 position);

    // --- synthetic input (input scripts, tests); positions in pixels, y up ---
    static void SimulateMouse(PointerAction action, Vector2 position);
    static void SimulateFinger(std::int64_t fingerId, PointerAction action, Vector2 position);
    static void SimulateMouseButton(int button, bool down);
    static void SimulateKey(KeyCode key, bool down);
    static void SimulateText(std::string_view text);
};

}  // namespace Engine

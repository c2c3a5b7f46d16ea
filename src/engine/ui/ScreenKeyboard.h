// The desktop's stand-in for a phone's on-screen keyboard (Input::KeyboardHeight): while
// it is switched on and text input is active, the bottom of the screen shows a plain
// pattern of keys, drawn over the UI, so screenshots and desktop play show what a player
// sees while typing. Typing itself stays with the real keyboard; touches on the keys
// are kept from the UI beneath (EventSystem).
#pragma once

namespace Engine {

class Painter;

class ScreenKeyboard {
public:
    // Its place among the overlay passes: over everything, the test ad network's banner
    // included, as a phone's keyboard covers the whole bottom of the screen. The UI
    // toolkit adds DrawOnScreen there with its own pass (Canvas).
    static constexpr int OverlayOrder = 1 << 21;
    static void DrawOnScreen(Painter& painter);
    // Draws the keys over a screen of that size, in y-up pixels; nothing while the
    // keyboard is not shown.
    static void Draw(Painter& painter, int screenWidth, int screenHeight);
};

}  // namespace Engine

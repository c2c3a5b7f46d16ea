// A window can be taken from the game from outside: a window manager or a desktop tool
// may destroy it without asking it to close first. On X11 the game's next call on the
// dead window is an X error, and Xlib's own answer to an error ends the process from
// inside that call, in the middle of a frame. The watch answers those errors itself and
// tells the frame loop the window is lost, so the game ends as if the window had been
// closed: nothing more is drawn, the quit hooks run and the preference store is closed.
// Off X11 (headless, Wayland, Android) it watches nothing and the window is never lost.
#pragma once

union SDL_Event;
struct SDL_Window;

namespace Engine {

class WindowWatch {
public:
    // Watches `window` (replacing any earlier one) and takes over X's error answer.
    static void Start(SDL_Window* window);
    // Stops watching, after the window is destroyed and before the video system closes:
    // the answers X still owes are taken first.
    static void Stop();
    // The watched window was destroyed from outside (its destroy notice arrived, or X
    // refused a call on it).
    static bool WindowLost();
    // The window system's raw events from the frame loop: a destroy notice of the
    // watched window marks it lost.
    static void HandleEvent(const SDL_Event& event);
};

}  // namespace Engine

#include "engine/platform/WindowWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <string>

#include "engine/Log.h"

namespace Engine {

namespace {

// Xlib calls the error answer on the thread that made the failing call; the flag is read
// by the frame loop.
std::atomic<bool> lost{false};
std::atomic<bool> told{false};

#if defined(SDL_VIDEO_DRIVER_X11)
::Display* connection = nullptr;
::Window watched = 0;
bool installed = false;

int AnswerXError(::Display*, XErrorEvent* error) {
    // BadWindow and BadDrawable: the window (or its drawable) no longer exists.
    const bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (windowGone) lost = true;
    if (!told.exchange(true)) {
        Log::Warning(windowGone ? "Display: the window was destroyed from outside; the game ends"
                                : "Display: the window system refused a request (X error " +
                                      std::to_string(error->error_code) + "); the game goes on");
    }
    return 0;
}
#endif

}  // namespace

void WindowWatch::Start(SDL_Window* window) {
    lost = false;
    told = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    watched = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    connection = info.info.x11.display;
    watched = info.info.x11.window;
    // The destroy notice arrives through the window system's raw events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (!installed) {
        XSetErrorHandler(AnswerXError);
        installed = true;
    }
#else
    (void)window;
#endif
}

void WindowWatch::Stop() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // The answers to the last requests on a lost window (its destruction among them) are
    // taken here, while the watch answers them: SDL puts Xlib's fatal answer back when
    // the video system closes.
    if (connection) XSync(connection, False);
    connection = nullptr;
    watched = 0;
#endif
}

bool WindowWatch::WindowLost() { return lost; }

void WindowWatch::HandleEvent(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (watched != 0 && x.type == DestroyNotify && x.xdestroywindow.window == watched) lost = true;
#else
    (void)event;
#endif
}

}  // namespace Engine

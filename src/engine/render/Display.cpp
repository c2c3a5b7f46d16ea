/*
 * Opens and closes the one SDL renderer, which draws into a window or a memory surface, and reads
 * its frames back as images. Init first runs Shutdown, then one of two setup helpers, and calls
 * Shutdown again if that fails, so a helper may return with things half made. Present marks a
 * window's frame as spent, MarkFrameDrawn clears the mark, and ReadFrame uses it to decide whether
 * the redraw hook must run first. The generation number lets holders of textures notice that the
 * renderer was replaced.
 */
#include "engine/render/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/platform/WindowWatch.h"

namespace Engine {
namespace {

struct DisplayState {
    bool initialized = false;
    bool headless = false;
    Uint32 subsystems = 0;  // what we initialised, so Shutdown quits exactly that
    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;  // headless target
    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t generation = 1;
    bool presentedSinceDraw = false;
    std::function<void()> redraw;
};

DisplayState& State() {
    // Never freed: textures held by other statics ask for the generation at exit.
    static auto* state = new DisplayState();
    return *state;
}

// Asks the renderer, not the window, so the numbers are output pixels and the same call serves the
// headless surface. A failed or empty answer leaves the last good size in place.
void RefreshSize() {
    auto& s = State();
    if (!s.renderer) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(s.renderer, &w, &h) == 0 && w > 0 && h > 0) {
        s.width = w;
        s.height = h;
        Screen::width = w;
        Screen::height = h;
    }
}

// A 9:16 window that fits comfortably on the desktop.
void DefaultWindowSize(int& width, int& height) {
    int usable = 1280;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.h > 0) usable = bounds.h;
    // Takes 85 percent of the usable height, rounded down to a multiple of 16 so that the 9:16
    // width comes out whole: 1080 gives 918, then 912, and a width of 513. The minimum of 320
    // gives 180.
    height = std::max(320, usable * 85 / 100 / 16 * 16);
    width = height * 9 / 16;
}

bool InitHeadless(int width, int height) {
    auto& s = State();
    // The bit is recorded only on success, and a failure here does not stop the setup.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) s.subsystems |= SDL_INIT_EVENTS;
    s.frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s.frame) {
        Log::Error(std::string("Display: cannot make a headless frame: ") + SDL_GetError());
        return false;
    }
    s.renderer = SDL_CreateSoftwareRenderer(s.frame);
    if (!s.renderer) {
        Log::Error(std::string("Display: cannot make the software renderer: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool InitWindow(int width, int height, const std::string& title) {
    auto& s = State();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Display: no video: ") + SDL_GetError());
        return false;
    }
    s.subsystems |= SDL_INIT_VIDEO;
    // Comes after video is initialised, because the display bounds cannot be asked for before
    // that.
    if (width <= 0 || height <= 0) DefaultWindowSize(width, height);
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE);
    if (!s.window) {
        Log::Error(std::string("Display: cannot open a window: ") + SDL_GetError());
        return false;
    }
    s.renderer = SDL_CreateRenderer(s.window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!s.renderer) {
        Log::Warning(std::string("Display: no hardware renderer (") + SDL_GetError() + "), using software");
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!s.renderer) {
        Log::Error(std::string("Display: cannot make a renderer: ") + SDL_GetError());
        return false;
    }
    WindowWatch::Start(s.window);
    return true;
}

}  // namespace

bool Display::Init(bool headless, int width, int height, const std::string& title) {
    Shutdown();
    auto& s = State();
    s.headless = headless;
    if (headless) {
        // One unusable dimension replaces both, so a given side is never paired with a default
        // one.
        if (width <= 0 || height <= 0) {
            width = DefaultHeadlessWidth;
            height = DefaultHeadlessHeight;
        }
    }
    const bool ok = headless ? InitHeadless(width, height) : InitWindow(width, height, title);
    if (!ok) {
        Shutdown();
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    s.initialized = true;
    // Together with the step in Shutdown this makes reopening visible: a first Init goes from 1 to
    // 2, a second through 3 to 4.
    ++s.generation;
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    RefreshSize();
    SDL_RendererInfo info;
    const char* name = SDL_GetRendererInfo(s.renderer, &info) == 0 ? info.name : "?";
    Log::Info("Display: " + std::string(headless ? "headless " : "window ") + std::to_string(s.width) + "x" +
              std::to_string(s.height) + " (" + name + ")");
    return true;
}

void Display::Shutdown() {
    auto& s = State();
    // The order matters: the renderer goes before the window or surface it draws on, and the watch
    // stops after the window is destroyed but before SDL's video closes. A repeated call finds the
    // pointers cleared and releases nothing twice. The redraw hook and the last size are kept.
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    WindowWatch::Stop();
    if (s.frame) SDL_FreeSurface(s.frame);
    if (s.subsystems) SDL_QuitSubSystem(s.subsystems);
    const bool hadRenderer = s.renderer != nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.frame = nullptr;
    s.subsystems = 0;
    s.initialized = false;
    s.presentedSinceDraw = false;
    if (hadRenderer) ++s.generation;  // every SDL texture died with the renderer
}

bool Display::IsInitialized() { return State().initialized; }
bool Display::IsHeadless() { return State().headless; }
int Display::Width() { return State().width; }
int Display::Height() { return State().height; }
SDL_Renderer* Display::Renderer() { return State().renderer; }
SDL_Window* Display::Window() { return State().window; }
std::uint64_t Display::Generation() { return State().generation; }

void Display::HandleEvent(const SDL_Event& event) {
    auto& s = State();
    if (event.type != SDL_WINDOWEVENT || !s.window) return;
    if (event.window.windowID != SDL_GetWindowID(s.window)) return;
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
        RefreshSize();
    }
}

void Display::Present() {
    auto& s = State();
    if (!s.renderer) return;
    SDL_SetRenderTarget(s.renderer, nullptr);
    SDL_RenderPresent(s.renderer);
    // A headless frame stays in its surface; a window's back buffer is undefined now.
    if (!s.headless) s.presentedSinceDraw = true;
}

void Display::SetRedrawHook(std::function<void()> hook) { State().redraw = std::move(hook); }

// Without this call after drawing, ReadFrame would still take the frame for presented and run the
// redraw hook again.
void Display::MarkFrameDrawn() { State().presentedSinceDraw = false; }

// The caller owns the returned surface and frees it with SDL_FreeSurface; nullptr means failure.
SDL_Surface* Display::ReadFrame() {
    auto& s = State();
    if (!s.renderer) {
        Log::Error("Display: no frame to read (display not open)");
        return nullptr;
    }
    if (s.presentedSinceDraw && s.redraw) s.redraw();
    SDL_Texture* previous = SDL_GetRenderTarget(s.renderer);
    // SDL reads pixels from the current target, so the frame itself is selected here; the earlier
    // target is put back below, after a failed read too.
    SDL_SetRenderTarget(s.renderer, nullptr);
    RefreshSize();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (out && SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) {
        Log::Error(std::string("Display: cannot read the frame: ") + SDL_GetError());
        SDL_FreeSurface(out);
        out = nullptr;
    }
    SDL_SetRenderTarget(s.renderer, previous);
    return out;
}

std::optional<Display::ImageFormat> Display::ScreenshotFormat(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // tolower is undefined for negative values other than EOF, hence the unsigned char; Shot.JPG
    // and shot.jpg are treated alike.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") return ImageFormat::Png;
    if (extension == ".jpg" || extension == ".jpeg") return ImageFormat::Jpeg;
    return std::nullopt;
}

bool Display::SaveScreenshot(const std::filesystem::path& file) {
    // Checked before the frame is read, so an unsupported extension costs no redraw.
    const auto format = ScreenshotFormat(file);
    if (!format) {
        Log::Error("Display: cannot write screenshot " + file.string() + ": only .png, .jpg and .jpeg are written");
        return false;
    }
    SDL_Surface* frame = ReadFrame();
    if (!frame) return false;
    std::error_code ec;
    // The error code keeps a filesystem error from throwing; a folder that could not be made shows
    // up as a failed save below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // JPEG at a quality where the liquid's rim and the text stay clean.
    constexpr int kJpegQuality = 92;
    const bool ok = (*format == ImageFormat::Png ? IMG_SavePNG(frame, file.string().c_str())
                                                 : IMG_SaveJPG(frame, file.string().c_str(), kJpegQuality)) == 0;
    // Freed before the result is looked at, so both outcomes release it.
    SDL_FreeSurface(frame);
    if (!ok) {
        Log::Error("Display: cannot write screenshot " + file.string() + ": " + IMG_GetError());
        return false;
    }
    Log::Info("Screenshot written: " + file.string());
    return true;
}

}  // namespace Engine

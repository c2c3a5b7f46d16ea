// The place frames are drawn to: a window with a hardware renderer (software if none),
// or, headless, an in-memory frame drawn by SDL's software renderer (works with the
// dummy video driver and without any display). Keeps Engine::Screen current.
//
//     Display::Init(headless, 0, 0, "Inkbloom");   // 0 x 0: the default size
//     ... RenderPipeline::RenderFrame(scene); Display::Present();
//     Display::SaveScreenshot("out.png");
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

union SDL_Event;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace Engine {

class Display {
public:
    // Headless default frame; on the desktop the default window is 9:16 and fits the screen.
    static constexpr int DefaultHeadlessWidth = 720;
    static constexpr int DefaultHeadlessHeight = 1280;

    // Opens the display (closing any previous one). Width or height 0: the default size.
    // False, with an error logged, when no renderer could be made.
    static bool Init(bool headless, int width = 0, int height = 0, const std::string& title = "Inkbloom");
    static void Shutdown();

    static bool IsInitialized();
    static bool IsHeadless();
    // Size of the frame in pixels (the renderer's output size).
    static int Width();
    static int Height();
    static SDL_Renderer* Renderer();
    static SDL_Window* Window();
    // Changes each time a renderer is made or closed: textures made for an older renderer
    // are made again on their next use instead of being used or freed twice.
    static std::uint64_t Generation();

    // Window events from the frame loop; keeps the size current when the window is resized.
    static void HandleEvent(const SDL_Event& event);

    // Shows the frame drawn since the last Present.
    static void Present();

    // The last finished frame as a new RGBA surface (the caller frees it), or nullptr.
    static SDL_Surface* ReadFrame();
    // The picture format a screenshot's name asks for: ".png", or ".jpg" / ".jpeg" (any
    // case); none for any other name.
    enum class ImageFormat { Png, Jpeg };
    static std::optional<ImageFormat> ScreenshotFormat(const std::filesystem::path& file);
    // Writes the last finished frame in the format its name says (parent folders are
    // made). False with an error logged on failure or for a name of another format.
    static bool SaveScreenshot(const std::filesystem::path& file);

    // A window's frame is gone once presented; the render pipeline installs a hook that
    // draws the last scene again so a screenshot taken after Present still sees it.
    static void SetRedrawHook(std::function<void()> hook);
    // Called by the render pipeline when a frame has been drawn.
    static void MarkFrameDrawn();
};

}  // namespace Engine

#include "app/Application.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

#include "app/LocalServices.h"
#include "app/SceneSetup.h"
#include "engine/DataPaths.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/net/WebRequestManager.h"
#include "engine/platform/WindowWatch.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameContext.h"
#include "services/PublisherServices.h"

#ifndef INKBLOOM_DEFAULT_ASSETS
#define INKBLOOM_DEFAULT_ASSETS "assets"
#endif

namespace App {
namespace {

constexpr int kHeadlessDefaultFrames = 600;
constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "inkbloom: %s\n", message.c_str());
    return code;
}

std::filesystem::path ResolveAssets(const Options& options) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    if (const char* env = std::getenv("INKBLOOM_ASSETS"); env && *env) return env;
    return INKBLOOM_DEFAULT_ASSETS;
}

// An explicit settings file must load; the default one may be absent.
bool LoadSettings(const Options& options, const std::filesystem::path& assets, std::string& error) {
    std::filesystem::path file = options.settingsFile;
    bool required = !file.empty();
    if (file.empty()) {
        if (const char* env = std::getenv("INKBLOOM_SETTINGS"); env && *env) {
            file = env;
            required = true;
        } else {
            file = assets / "settings.json";
        }
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (required) {
            error = "settings file not found: " + file.string();
            return false;
        }
        Engine::Log::Warning("No settings file at " + file.string() + "; services stay off");
        return true;
    }
    if (!Engine::Settings::Load(file)) {
        error = "settings file cannot be used: " + file.string();
        return false;
    }
    return true;
}

// One seed for every random draw of the run: the game's own and the test ad network's
// fills (unless the settings pin the network's on purpose). Headless runs default to a
// fixed one so a command gives the same frames each time; a window run gets a new one,
// logged so that run can be replayed.
void SeedRun(const Options& options, Game::GameContext& context) {
    const std::uint32_t seed =
        options.seed ? *options.seed : (options.headless ? kHeadlessDefaultSeed : std::random_device{}());
    context.random.seed(seed);
    if (!Engine::Settings::Has("ads.seed")) Engine::Settings::Set("ads.seed", seed);
    Engine::Log::Info("Seed of this run: " + std::to_string(seed));
}

}  // namespace

int Run(const Options& options) {
    // The game's context for the whole run: made before anything of the game runs and
    // torn down last, after the scene's objects (see below).
    Game::ContextScope gameContext;

    const std::filesystem::path assets = ResolveAssets(options);
    std::error_code ec;
    if (!std::filesystem::is_directory(assets, ec)) {
        return Fail("assets folder not found: " + assets.string() + " (build the game, or pass --assets DIR)", 2);
    }
    Engine::Resources::SetRoot(assets);

    if (!options.dataDir.empty()) {
        // A folder that cannot be made or written still runs the game: the store then keeps
        // the progress in memory and the player is told it can't be saved.
        // (the parts that need it say so when they cannot write there).
        std::filesystem::create_directories(options.dataDir, ec);
        Engine::DataPaths::SetUserDataDir(options.dataDir);
    }
    std::string error;
    if (!LoadSettings(options, assets, error)) return Fail(error, 2);
    SeedRun(options, gameContext.Context());
    // False only when not even a store in memory can be made.
    if (!Engine::PlayerPrefs::Open(Engine::DataPaths::UserDataDir() / "prefs.sqlite")) {
        return Fail("cannot open the player data in " + Engine::DataPaths::UserDataDir().string(), 2);
    }

    if (!CheckStartLevel(options, error)) return Fail(error, 2);
    // Before the scene: the remote-settings fetch and the other services read their
    // addresses when they start. The server lives for the run.
    const auto localServices = StartLocalServices(options);

    Engine::InputScript script;
    if (!options.script.empty()) {
        try {
            script = Engine::InputScript::Load(options.script);
        } catch (const std::exception& e) {
            return Fail(e.what(), 2);
        }
    }

    // Where a hitch is: the wall time of each frame's work, for the start-up and first-use traces.
    std::ofstream frameTimes;
    if (!options.frameTimes.empty()) {
        frameTimes.open(options.frameTimes);
        if (!frameTimes) {
            return Fail("cannot write the frame times to " + options.frameTimes, 2);
        }
    }

    if (!Engine::Display::Init(options.headless, options.width, options.height, "Inkbloom")) {
        return Fail("no display could be opened (try --headless)", 3);
    }
    // Headless runs stay silent: sources then follow the game clock, so a run at the
    // fixed 60 fps clock behaves the same however fast the machine steps it.
    if (!options.headless) Engine::Audio::Init();
    Engine::Input::SetScreenSize(Engine::Display::Width(), Engine::Display::Height());
    Engine::Time::Reset();

    Engine::Scene& scene = Engine::Scene::Active();
    // On every way out the scene's objects go before the game context they use.
    struct SceneUnload {
        Engine::Scene& scene;
        ~SceneUnload() { scene.UnloadAll(false); }
    } unloadBeforeContext{scene};
    if (!SetUpScene(scene, options, error)) {
        Engine::Display::Shutdown();
        return Fail(error, 2);
    }
    // Scripts may give points in world or viewport units of the main camera.
    script.SetWorldToScreen([](Engine::Vector2 world) {
        Engine::Camera* camera = Engine::Camera::main();
        return camera ? Engine::Vector2(camera->WorldToScreenPoint(world)) : world;
    });
    script.SetViewportToScreen([](Engine::Vector2 viewport) {
        return Engine::Vector2(viewport.x * Engine::Display::Width(), viewport.y * Engine::Display::Height());
    });
    // A tap on a named UI element lands on the centre of its rectangle as laid out now.
    script.SetTargetToScreen([&scene](const std::string& name) -> std::optional<Engine::Vector2> {
        Engine::GameObject* target = scene.Find(name);
        auto* rect = target && target->ActiveInHierarchy() ? dynamic_cast<Engine::RectTransform*>(target->transform()) : nullptr;
        if (!rect) return std::nullopt;
        rect->UpdateLayout();
        const Engine::Rect bounds = rect->WorldBounds();
        return Engine::Vector2(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
    });
    // A scripted switch is what a phone sends when the player leaves the game and comes
    // back: focus goes before the pause, and the pause ends before focus returns.
    script.SetAppSwitch([&scene](bool toBackground) {
        if (toBackground) {
            scene.BroadcastApplicationFocus(false);
            scene.BroadcastApplicationPause(true);
        } else {
            scene.BroadcastApplicationPause(false);
            scene.BroadcastApplicationFocus(true);
        }
    });

    const int frames = options.frames > 0 ? options.frames : (options.headless ? kHeadlessDefaultFrames : -1);
    Engine::SystemClock clock;
    double last = clock.Now();
    bool quit = false;
    // A minimised window is a game in the background (paused), until it is shown again.
    bool minimised = false;
    for (int frame = 0; !quit && (frames < 0 || frame < frames); ++frame) {
        const auto frameStart = std::chrono::steady_clock::now();
        Engine::Input::BeginFrame();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // The player closed the window, or the system asked the game to end (SIGTERM,
            // SIGINT, the last window closed): stop at once.
            if (event.type == SDL_QUIT) quit = true;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
            Engine::WindowWatch::HandleEvent(event);
            Engine::Display::HandleEvent(event);
            Engine::Input::HandleEvent(event);
            if (event.type == SDL_APP_WILLENTERBACKGROUND) scene.BroadcastApplicationPause(true);
            if (event.type == SDL_APP_DIDENTERFOREGROUND) scene.BroadcastApplicationPause(false);
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                scene.BroadcastApplicationFocus(true);
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                scene.BroadcastApplicationFocus(false);
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                minimised = true;
                scene.BroadcastApplicationPause(true);
            }
            if (event.type == SDL_WINDOWEVENT && minimised &&
                (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED)) {
                minimised = false;
                scene.BroadcastApplicationPause(false);
            }
        }
        // The window was destroyed from outside: the same clean end as a closed one.
        if (Engine::WindowWatch::WindowLost()) quit = true;
        // Nothing more is stepped or drawn: the window may already be gone.
        if (quit) break;
        Engine::Input::SetScreenSize(Engine::Display::Width(), Engine::Display::Height());
        script.Apply(frame);
        Engine::WebRequestManager::Instance().Poll();
        gameContext.Context().backgroundLoader.Poll();

        float dt = kHeadlessFrameTime;
        if (!options.headless) {
            const double now = clock.Now();
            dt = static_cast<float>(now - last);
            last = now;
        }
        scene.Step(dt);
        // The game asked to leave: Back on its start menu, or nothing left it can show.
        if (scene.QuitRequested()) quit = true;
        const bool lastFrame = frames > 0 && frame == frames - 1;
        if (!(options.headless && options.noRender) || (lastFrame && !options.screenshot.empty())) {
            Engine::RenderPipeline::RenderFrame(scene);
            Engine::Display::Present();
        }
        if (frameTimes.is_open()) {
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - frameStart;
            frameTimes << frame + 1 << ' ' << spent.count() << '\n';
        }
    }

    int code = scene.QuitRequested() ? scene.QuitCode() : 0;
    if (!options.screenshot.empty() && quit) {
        // Reading the frame back would draw into a window that may be gone.
        Engine::Log::Warning("The window was closed: no screenshot is written");
    } else if (!options.screenshot.empty() && !Engine::Display::SaveScreenshot(options.screenshot)) {
        code = Fail("could not write the screenshot " + options.screenshot, 4);
    }
    scene.BroadcastApplicationQuit();
    scene.UnloadAll(false);
    Engine::WebRequestManager::Instance().AbortAll();
    // Its decodes read the sound device's format: stopped while that is still open.
    gameContext.Context().backgroundLoader.Shutdown();
    Engine::Audio::Shutdown();
    Engine::Display::Shutdown();
    Engine::PlayerPrefs::Close();
    return code;
}

}  // namespace App

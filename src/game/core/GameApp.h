// The start-up component of the game's one scene. On creation it logs the start event,
// adapts the layout to tall screens, and registers the data modules and the view types;
// one frame after the scene starts it launches the remote-settings fetch.
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Math.h"

namespace Engine {
class Scene;
}

namespace Game {

class GameApp : public Engine::Component {
public:
    // The layout of one run, held by the game context: read by the view framework
    // (canvas reference resolution) and the loading view (game camera half-height).
    struct Layout {
        Engine::Vector2 referenceResolution{800, 1920};
        float orthographicSize = 5;
    };
    static Engine::Vector2 referenceResolution();
    static float orthographicSize();

    // The steps of start-up that belong to other subsystems. Each is installed by its
    // subsystem into the game context; a step that is not installed is skipped with a
    // log line.
    struct StartupSteps {
        std::function<void()> logStartEvents;          // analytics: Game_Start, GameStart
        std::function<void()> registerDataModules;     // data modules and config tables
        std::function<void()> registerViewTypes;       // view registry, canvas resolution
        std::function<void()> startRemoteSettings;     // the "WWW" object with the fetcher
        std::function<void()> openDebugWheel;          // debug key D: the lucky wheel
    };
    static StartupSteps& Steps();

    // Tall screens (narrower than 9:16) get a taller reference resolution and a larger
    // camera, linearly in the aspect ratio.
    static void AdaptScreen(int width, int height);
    // The screen changed size (a resized window): adapts the layout again and gives the
    // new values to the canvas scalers and cameras that carried the old ones.
    static void FollowScreen(Engine::Scene& scene, int width, int height);
    // Back to the built-in values (the UI demo lays itself out for the reference screen).
    static void ResetAdaptation();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static bool DebugKeyDown();
    Engine::Coroutine StartRemoteSettingsNextFrame();

    int adaptedWidth = 0, adaptedHeight = 0;  // the screen the layout was adapted for
};

}  // namespace Game

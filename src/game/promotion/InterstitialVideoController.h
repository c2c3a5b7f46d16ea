// The full-screen promotion video ("Prefabs/Promotion/InterstitialVideo"): made once per
// run when the start menu first opens (by the video promotion start-up), it plays one
// cached promotion video picked at random, with the promoted game's banner under it, and
// goes away when the player closes it or taps through to the store.
//
// Remote "dVrBUg" (N) switches it: 0 or less removes it at once. The first time it is
// above 0 it is stored under "left_times_to_show_interstitial_video"; each creation while
// that count is above 0 counts it down and shows nothing, so the first N creations show
// nothing and every later one shows a video. The video is silent (the engine's player
// plays no sound).
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class VideoPlayer;
class WebRequest;
}  // namespace Engine

namespace Game {

class InterstitialVideoController : public Engine::Component {
public:
    static constexpr const char* NIMBROOK_GAMECENTER_GAME_SCREEN_TIMES = "dVrBUg";
    static constexpr const char* TemplatePath = "Prefabs/Promotion/InterstitialVideo";
    // A banner picture larger than this is not shown.
    static constexpr int MaxBannerSide = 2048;

    // From the template.
    Engine::Ref<Engine::VideoPlayer> interstitialVideoPlayer;
    Engine::Ref<Engine::Image> imageBanner;
    // What becomes visible once the video is ready (hidden until then).
    Engine::Ref<Engine::GameObject> screen;
    Engine::Ref<Engine::Button> btnOpenStore;
    Engine::Ref<Engine::Button> btnClose;

    // The remote switch, stored as the countdown the first time it is on.
    static bool Enable();
    // The store link when openStore (and there is one), then the component goes.
    void OpenPlayStore(bool openStore);

    const std::string& StoreUrl() const { return _storeUrl; }
    bool IsShowing() const;

    void Awake() override;
    void OnDestroy() override;

private:
    void LoadBanner(const std::string& url);
    void OnPrepared();

    std::string _storeUrl;
    int prepareListener = -1;
    int openListener = -1;
    int closeListener = -1;
};

}  // namespace Game

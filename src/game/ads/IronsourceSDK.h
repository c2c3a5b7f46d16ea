// The only ad backend: initialises the ironSource plug-in with the app's key, loads and
// shows interstitials, rewarded videos and the bottom banner, and turns the plug-in's
// events into calls on the router's callback holders. Sits on a persistent scene object
// that exists before the facade's first ad call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Game {

class IronsourceSDK : public Engine::Component {
public:
    // The live adapter, or nullptr.
    static IronsourceSDK* Instance() { return instance.Get(); }

    // The adapter's two class-wide values, held by the game context.
    struct Switches {
        bool isActive = true;
        std::string appKey;
    };
    // Off: every operation is skipped and readiness reads false (the banner calls still go through).
    static bool& isActive();
    // The network's application key, taken from the setting "ads.appKey" at start.
    static std::string& appKey();

    // An interstitial load asked for by this adapter is outstanding.
    bool isLoadingInter = false;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool isPaused) override;
    void OnDestroy() override;

    void LoadInterstitial();
    bool IsReadyInterstitial();
    void ShowInterstitial();
    bool IsReadyVideo();
    void ShowVideo();
    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    // The banner's place on a screen of that size while it shows (pixels, y up), else empty.
    Engine::Rect BannerScreenRect(int screenWidth, int screenHeight) const;

    std::string TypeName() const override { return "IronsourceSDK"; }

private:
    void RegisterEvents();
    std::vector<std::function<void()>> unsubscribe;
    static inline Engine::Ref<IronsourceSDK> instance;
};

}  // namespace Game

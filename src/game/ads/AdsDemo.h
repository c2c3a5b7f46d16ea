// The ads demo scene (./play --demo ads): buttons (and keys 1 to 4) ask the real ads
// stack for a rewarded video, an interstitial, the banner and to hide it; the events of
// the test ad network and of the game ("OnViewVideo", the toast, the play-counter
// reset) are listed as they arrive, above the live readiness of each kind.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace Engine {
class Scene;
class Text;
}  // namespace Engine

namespace Game {

void BuildAdsDemo(Engine::Scene& scene);

// The demo's panel: keys, the event list and the status line.
class AdsDemoPanel : public Engine::Component {
public:
    static constexpr std::size_t MaxLines = 16;

    Engine::Ref<Engine::Text> eventsText;
    Engine::Ref<Engine::Text> statusText;

    void RequestVideo();
    void RequestInterstitial();
    void RequestBanner();
    void HideBanner();
    // Adds one line to the list (and to the log, so headless runs show it too).
    void Note(const std::string& line);
    const std::deque<std::string>& Lines() const { return lines; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "AdsDemoPanel"; }

private:
    void RefreshStatus();
    std::deque<std::string> lines;
    std::vector<std::function<void()>> unsubscribe;
    int rewards = 0;
};

}  // namespace Game

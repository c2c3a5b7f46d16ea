// The remote-settings fetch: when it starts, GETs the document at the settings address
// "remoteSettings.url" and, when it is valid, replaces the interstitial pacing tables
// (GameConfigs::GameLevelPoints() and GameTimesInteral). The game never waits for it;
// until it succeeds, and whenever it fails, the built-in tables apply and a log line at
// info level says why.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"

namespace Engine {
class WebRequest;
}

namespace Game {

struct JsonData;

class WWWJsonData : public Engine::Component {
public:
    static constexpr const char* SettingsKey = "remoteSettings.url";

    // Applies a fetched document. A pair that breaks the rule of one more interval than
    // thresholds is refused as a whole (GameConfigs::ReplacePacing): both built-in
    // arrays stay, and false is returned.
    static bool Apply(const JsonData& document);

    // Whether the last fetch of this component has ended (whatever its outcome).
    bool IsFinished() const { return finished; }

    void Start() override;
    void OnDestroy() override;

private:
    Engine::Coroutine Fetch();

    std::shared_ptr<Engine::WebRequest> request;
    bool finished = false;
};

}  // namespace Game

// The network clock's request: GETs the time service's address (setting "time.url") and
// turns the answer into a date-time (Engine::ParseDateTime, no time-zone conversion).
// Whatever goes wrong (no address, no connection, a time-out, an error status, an answer
// that is no date) the receiver gets the device's local time instead, so it is always
// called exactly once per request. Without an address nothing is sent and the receiver
// hears at once, inside GetNowTime: the game is offline by configuration, and the clock
// then runs from the device's time just as when the service cannot be reached.
//
// One receiver slot: a second GetNowTime before the first answer replaces it, and both
// requests then report to the newer receiver. Created on first use (NetTime::Instance()).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/DateTime.h"
#include "game/core/Singleton.h"

namespace Engine {
class WebRequest;
}

namespace Game {

class NetTime : public Singleton<NetTime> {
public:
    static constexpr const char* UrlKey = "time.url";
    static constexpr const char* TimeoutKey = "time.timeoutSeconds";
    static constexpr double defaultTimeoutSeconds = 10;
    static constexpr double minTimeoutSeconds = 0.1;
    static constexpr double maxTimeoutSeconds = 120;

    struct TimePar {
        Engine::DateTime dt;
    };
    using Receiver = std::function<void(TimePar)>;

    // Read from the settings when the component is created.
    std::string timeURL;
    double timeoutSeconds = defaultTimeoutSeconds;
    // The receiver of the next result.
    Receiver callBack;

    // Stores the receiver and starts one request.
    void GetNowTime(Receiver callback);
    // Hands the parsed text, or the local time when it is no date, to the receiver.
    void SplitTime(std::string_view text);

    // Requests still waiting for their answer.
    std::size_t PendingRequests() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Coroutine GetTime();
    void Report(Engine::DateTime dt);

    std::vector<std::shared_ptr<Engine::WebRequest>> requests;
};

}  // namespace Game

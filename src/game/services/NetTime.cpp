#include "game/services/NetTime.h"

#include <algorithm>
#include <utility>

#include "engine/DateTimeParse.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/net/WebRequest.h"

namespace Game {

namespace {
constexpr const char* LocalClockNote = "; the clock starts from the device's time";
}

void NetTime::Awake() {
    Singleton<NetTime>::Awake();
    if (!IsAlive()) return;  // a second one removes itself
    timeURL = Engine::Settings::GetString(UrlKey);
    timeoutSeconds =
        Engine::Settings::GetNumber(TimeoutKey, defaultTimeoutSeconds, minTimeoutSeconds, maxTimeoutSeconds);
}

void NetTime::Start() {
    if (!HasInstance() || Instance() == this) gameObject()->SetSurvivesSceneChange(true);
}

void NetTime::OnDestroy() {
    // Nobody is left to hear the answers.
    for (auto& request : requests) {
        if (!request->IsDone()) request->Abort();
    }
    requests.clear();
    Singleton<NetTime>::OnDestroy();
}

void NetTime::GetNowTime(Receiver callback) {
    callBack = std::move(callback);
    StartCoroutine(GetTime());
}

std::size_t NetTime::PendingRequests() const {
    return static_cast<std::size_t>(
        std::count_if(requests.begin(), requests.end(), [](const auto& r) { return !r->IsDone(); }));
}

Engine::Coroutine NetTime::GetTime() {
    if (timeURL.empty()) {
        // Offline by configuration: no request, and the same fallback as a service that
        // cannot be reached.
        Engine::Log::Info(std::string("NetTime: no time-service address (\"") + UrlKey + "\")" + LocalClockNote);
        Report(Engine::DateTime::LocalNow());
        co_return;
    }
    auto request = Engine::WebRequest::Get(timeURL);
    request->SetTimeout(timeoutSeconds).RequireHttps();  // the answer sets the game's clock
    requests.push_back(request);
    request->Send();
    // A named awaiter: g++ 12 destroys a capturing lambda written inside the co_await
    // expression twice.
    auto answered = Engine::WaitUntil([r = request] { return r->IsDone(); });
    co_await answered;
    requests.erase(std::remove(requests.begin(), requests.end(), request), requests.end());

    if (request->Result() != Engine::WebResult::Success) {
        // An error page is no time, even when it reads like one.
        Engine::Log::Info(std::string("NetTime: no answer from the time service (") +
                          Engine::ToString(request->Result()) + ")" + LocalClockNote);
        Report(Engine::DateTime::LocalNow());
        co_return;
    }
    SplitTime(request->Text());
}

void NetTime::SplitTime(std::string_view text) {
    if (const auto parsed = Engine::ParseDateTime(text)) {
        Report(*parsed);
        return;
    }
    // The answer itself is never logged: it comes from outside.
    Engine::Log::Info(std::string("NetTime: the time service's answer is not a date") + LocalClockNote);
    Report(Engine::DateTime::LocalNow());
}

void NetTime::Report(Engine::DateTime dt) {
    if (!callBack) return;
    // A copy: the receiver may ask again, which replaces the slot while it runs.
    const Receiver receiver = callBack;
    receiver(TimePar{dt});
}

}  // namespace Game

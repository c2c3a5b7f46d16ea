/*
 * Start launches one coroutine that requests the settings document, waits for the answer without
 * blocking the game, and passes the parsed document to Apply. Apply fills gaps from the tables in
 * force and hands the pair to GameConfigs, which accepts or refuses it. The request member is
 * shared between the coroutine and OnDestroy, so a destroyed component can abort a transfer that
 * is still running.
 */
#include "game/data/WWWJsonData.h"

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/net/WebRequest.h"
#include "game/core/GameConfigs.h"
#include "game/data/JsonData.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(WWWJsonData, nullptr);

namespace {
std::string Join(const std::vector<int>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    text += ']';
    return text;
}
}  // namespace

bool WWWJsonData::Apply(const JsonData& document) {
    // A member absent from the document falls back to the table in force, so one sent alone is
    // checked against the current other: two thresholds sent without intervals pass only when
    // three intervals are in force.
    const std::vector<int> levelPoints = document.GameLevelPoints.value_or(GameConfigs::GameLevelPoints());
    const std::vector<int> timesInterval = document.GameTimesInteral.value_or(GameConfigs::GameTimesInteral());
    if (!GameConfigs::ReplacePacing(levelPoints, timesInterval)) {
        Engine::Log::Info("WWWJsonData: GameLevelPoints " + Join(levelPoints) + " and GameTimesInteral " +
                          Join(timesInterval) +
                          " do not have one more interval than thresholds; keeping the built-in pacing");
        return false;
    }
    return true;
}

void WWWJsonData::Start() { StartCoroutine(Fetch()); }

void WWWJsonData::OnDestroy() {
    // Nobody will read the answer any more.
    if (request && !request->IsDone()) request->Abort();
    request.reset();
}

Engine::Coroutine WWWJsonData::Fetch() {
    const std::string url = Engine::Settings::GetString(SettingsKey);
    if (url.empty()) {
        Engine::Log::Info("WWWJsonData: no remote-settings address (\"remoteSettings.url\"); using the built-in pacing");
        finished = true;
        co_return;
    }
    request = Engine::WebRequest::Get(url);
    request->RequireHttps();
    request->Send();
    // A named awaiter: g++ 12 destroys a capturing lambda written inside the co_await
    // expression twice (its shared_ptr then counts one owner too few).
    auto answered = Engine::WaitUntil([r = request] { return r->IsDone(); });
    co_await answered;

    if (request->Result() != Engine::WebResult::Success) {
        Engine::Log::Info("WWWJsonData: " + request->Error());
    } else {
        try {
            // The returned flag is not needed here: Apply has already logged a refused pair, and
            // the fetch counts as finished either way.
            Apply(JsonData::Parse(request->Text()));
        } catch (const std::exception& e) {
            // Whatever the answer holds, the fetch ends here and the built-in pacing stays.
            Engine::Log::Info(std::string("WWWJsonData: the remote settings cannot be read: ") + e.what());
        }
    }
    request.reset();
    finished = true;
}

}  // namespace Game

#include "game/ads/LogEvent.h"

#include "engine/ComponentRegistry.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(LogEvent, nullptr);

std::string LogEvent::Format(const std::string& condition, const std::string& stackTrace, const std::string& type) {
    return "condition = " + condition + " \n stackTrace = " + stackTrace + " \n type = " + type;
}

void LogEvent::Start() {
    if (listenerId) return;
    // The engine's log has no stack traces; the record carries an empty one.
    listenerId = Engine::Log::AddListener([state = state](Engine::LogLevel level, const std::string& message) {
        if (level != Engine::LogLevel::Error) return;
        state->Send(Format(message, "", "Error"));
    });
}

void LogEvent::OnDestroy() {
    if (listenerId) Engine::Log::RemoveListener(listenerId);
    listenerId = 0;
}

void LogEvent::SendLog(const std::string& message) { state->Send(message); }

void LogEvent::State::Send(const std::string& message) {
    if (message.empty()) return;
    // No transport: the record is counted and dropped.
    sent.fetch_add(1);
}

}  // namespace Game

// Listens to the engine's log and hands every error record, formatted, to SendLog.
// SendLog has no transport: nothing is uploaded or stored. One per process, kept
// across scenes.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "game/core/SingletonDonDestroy.h"

namespace Game {

class LogEvent : public SingletonDonDestroy<LogEvent> {
public:
    // "condition = {0} \n stackTrace = {1} \n type = {2}"
    static std::string Format(const std::string& condition, const std::string& stackTrace, const std::string& type);

    void Start() override;
    void OnDestroy() override;

    // Ignores empty text; otherwise the text would go to a log service (there is none).
    void SendLog(const std::string& message);
    // Records handed to SendLog so far (for the debug console and tests).
    int RecordsSent() const { return state->sent.load(); }

    std::string TypeName() const override { return "LogEvent"; }

private:
    // Shared with the log listener, which may run on a worker thread.
    struct State {
        std::atomic<int> sent{0};
        void Send(const std::string& message);
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    int listenerId = 0;
};

}  // namespace Game

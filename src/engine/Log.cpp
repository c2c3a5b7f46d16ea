/*
 * Keeps one process-wide log state behind a mutex. Write echoes a line to stderr under the lock,
 * copies the listener list, and calls the listeners only after the lock is released.
 */
#include "engine/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {
namespace {
struct LogState {
    std::mutex mutex;  // worker threads (downloads, timers) may log too
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    bool echo = true;
    LogLevel minEcho = LogLevel::Info;
};
// Built on the first call, so logging also works from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warn] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::vector<std::pair<int, Listener>> listeners;
    {
        std::lock_guard lock(s.mutex);
        // Relies on the enum running from Info up to Error: a minimum of Warning drops Info lines
        // from stderr, while listeners still get them.
        if (s.echo && level >= s.minEcho) {
            std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
        }
        // The mutex is not recursive: a listener that logs or removes itself would deadlock if it
        // were called under the lock.
        listeners = s.listeners;  // a listener may remove itself while it runs
    }
    const std::string text(message);
    for (auto& [id, listener] : listeners) listener(level, text);
}

int Log::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.emplace_back(s.nextId, std::move(listener));
    // The stored id and the returned one match because the counter moves on only here; ids are not
    // reused after a removal.
    return s.nextId++;
}

void Log::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetEchoToStderr(bool echo) {
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}

LogLevel Log::MinimumEchoLevel() {
    std::lock_guard lock(State().mutex);
    return State().minEcho;
}

void Log::SetMinimumEchoLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minEcho = level;
}

}  // namespace Engine

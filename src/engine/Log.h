// The debug log: info, warning and error lines to stderr, plus listeners (tests, the
// on-screen console) that see every line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Listener = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Returns an id for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    // Quiet mode keeps stderr clean (tests); listeners still hear everything.
    static void SetEchoToStderr(bool echo);
    static LogLevel MinimumEchoLevel();
    static void SetMinimumEchoLevel(LogLevel level);
};

}  // namespace Engine

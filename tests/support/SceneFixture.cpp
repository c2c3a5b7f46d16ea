/*
 * Keeps log lines for a test to search, through a listener that holds this object's address and is
 * therefore removed in the destructor.
 */
#include "support/SceneFixture.h"

#include <algorithm>

namespace TestSupport {

LogCatcher::LogCatcher() {
    id = Engine::Log::AddListener([this](Engine::LogLevel, const std::string& line) { lines.push_back(line); });
}

LogCatcher::~LogCatcher() { Engine::Log::RemoveListener(id); }

bool LogCatcher::Contains(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Counts whole equal lines, where Contains accepts a part.
int LogCatcher::Count(const std::string& text) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

}  // namespace TestSupport

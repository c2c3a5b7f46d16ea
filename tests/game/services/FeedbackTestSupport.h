// Shared set-up of the feedback tests: a pinned device (the phone of the parameter
// example), a desktop Java bridge, and a log recorder that keeps each line's level.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/JavaBridge.h"

namespace FeedbackTest {

constexpr const char* cipherKey = "k%w!r*d=";
constexpr const char* clientId = "cid-42";
constexpr const char* packageName = "com.inkbloom.puzzle";

// What the pinned phone below gives for product 12.
constexpr const char* pinnedParameterText =
    "clientId=cid-42&pid=12&versionCode=100059&versionName=1.0.59&model=sm-g9&manufacturer=samsung"
    "&os=Android OS 13&ccode=pt_br&locale=pt_br&packageName=com.inkbloom.puzzle";

inline void PinDevice() {
    Engine::Settings::Clear();
    Engine::Settings::Set("device.model", "SM-G9");
    Engine::Settings::Set("device.manufacturer", "Samsung");
    Engine::Settings::Set("device.locale", "pt_BR");
    Engine::Settings::Set("device.os", "Android OS 13");
    Engine::Settings::Set("publisher.clientId", clientId);
    Engine::Settings::Set("packageName", packageName);
    Engine::Settings::Set("feedback.cipherKey", cipherKey);
}

// Every log line with its level while it lives.
class LevelLog {
public:
    LevelLog() {
        id = Engine::Log::AddListener(
            [this](Engine::LogLevel level, const std::string& text) { lines.emplace_back(level, text); });
    }
    ~LevelLog() { Engine::Log::RemoveListener(id); }
    LevelLog(const LevelLog&) = delete;
    LevelLog& operator=(const LevelLog&) = delete;

    const std::vector<std::pair<Engine::LogLevel, std::string>>& Lines() const { return lines; }
    bool Has(Engine::LogLevel level, const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& line) { return line.first == level && line.second == text; });
    }
    bool AnyContains(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& line) { return line.second.find(text) != std::string::npos; });
    }
    void Clear() { lines.clear(); }

private:
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;
    int id;
};

// A stand-in Java class with one static method, for the bridge failures a phone can show.
class FakeStaticClass final : public Engine::DesktopJavaClass {
public:
    FakeStaticClass(std::string className, Engine::DesktopJavaMethod method) : name(std::move(className)) {
        staticMethods.push_back(std::move(method));
    }
    const std::string& Name() const override { return name; }

private:
    std::string name;
};

}  // namespace FeedbackTest

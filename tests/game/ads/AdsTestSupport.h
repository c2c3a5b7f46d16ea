// Shared by the ads tests: a fresh scene, data folder, preference store and settings per
// test; the real desktop Java bridge with a journal of what reached the Java side; the
// real desktop test ad network (closing its ads by itself unless a test says otherwise);
// reading analytics.jsonl back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataPaths.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopAdNetwork.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "engine/platform/IronSource.h"
#include "engine/platform/JavaBridge.h"
#include "game/ads/IronsourceSDK.h"
#include "game/ads/NimbrookAdManager.h"
#include "game/ads/NimbrookSDK.h"
#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace AdsTest {

// The desktop bridge, with every call that went through it written down.
class RecordingJavaBridge final : public Engine::IJavaBridge {
public:
    struct Record {
        std::string owner;  // class name (static calls, new objects) or the object's class
        std::string method;
        Engine::JavaArgs args;
    };

    explicit RecordingJavaBridge(std::shared_ptr<Engine::DesktopJavaBridge> wrapped = Engine::MakeDesktopJavaBridge())
        : inner(std::move(wrapped)) {}

    Engine::JavaValue CallStatic(std::string_view className, std::string_view method, Engine::JavaType returnType,
                                 const Engine::JavaArgs& args) override {
        staticCalls.push_back({std::string(className), std::string(method), args});
        return inner->CallStatic(className, method, returnType, args);
    }
    Engine::JavaValue GetStatic(std::string_view className, std::string_view field, Engine::JavaType type) override {
        return inner->GetStatic(className, field, type);
    }
    Engine::JavaObjectPtr NewObject(std::string_view className, const Engine::JavaArgs& args) override {
        objectCalls.push_back({std::string(className), "<init>", args});
        return inner->NewObject(className, args);
    }
    Engine::JavaValue Call(const Engine::JavaObjectPtr& target, std::string_view method, Engine::JavaType returnType,
                           const Engine::JavaArgs& args) override {
        objectCalls.push_back({target ? target->ClassName() : "null", std::string(method), args});
        return inner->Call(target, method, returnType, args);
    }
    Engine::JavaObjectPtr CurrentActivity() override { return inner->CurrentActivity(); }

    // Static calls of one method, in order.
    std::vector<Record> Calls(std::string_view method) const {
        std::vector<Record> found;
        for (const auto& c : staticCalls) {
            if (c.method == method) found.push_back(c);
        }
        return found;
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> names;
        for (const auto& c : staticCalls) names.push_back(c.method);
        return names;
    }
    void Clear() {
        staticCalls.clear();
        objectCalls.clear();
    }

    std::shared_ptr<Engine::DesktopJavaBridge> inner;
    std::vector<Record> staticCalls;
    std::vector<Record> objectCalls;
};

// Texts of a call's arguments ("" for non-texts), for compact expectations.
inline std::vector<std::string> Texts(const RecordingJavaBridge::Record& call) {
    std::vector<std::string> out;
    for (const auto& a : call.args) {
        out.push_back(a.Type() == Engine::JavaType::String && !a.IsNull() ? *a.AsString() : a.Describe());
    }
    return out;
}

// The ad plug-in's own state (the engine's): no event subscribers, no client callbacks.
// The game's side of the ads starts fresh with each test's game context.
inline void ResetPluginState() {
    Engine::IronSourceEvents::ClearAll();
    Engine::IronSourceConfig::Instance().setClientSideCallbacks(false);
}

class AdsFixture : public TestSupport::SceneFixture {
protected:
    // Short delays keep the tests quick to step; the key is a valid-looking test key.
    static constexpr const char* DefaultSettings = R"({"ads": {"appKey": "3fa0e19b", "loadDelaySeconds": 0.5,
        "interstitialSeconds": 1, "videoSeconds": 2, "retryDelaySeconds": 1}})";

    AdsFixture() {
        Engine::Log::SetEchoToStderr(false);
        Engine::DataPaths::SetUserDataDir(dir.path());
        Engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
        Engine::Settings::LoadFromText(DefaultSettings);
        Engine::JavaBridge::Set(bridge);
        Engine::IronSource::SetAgent(network);
        network->SetInteractive(false);
        Engine::Input::Reset();
        ResetPluginState();
    }
    ~AdsFixture() override {
        scene.UnloadAll(false);  // the adapter unsubscribes while the plug-in still holds it
        ResetPluginState();
        Engine::IronSource::SetAgent(nullptr);
        Engine::JavaBridge::Set(nullptr);
        Engine::Settings::Clear();
        Engine::Input::Reset();
        Engine::PlayerPrefs::Close();
        Engine::DataPaths::SetUserDataDir({});
        Engine::Log::SetEchoToStderr(true);
    }

    void StepSeconds(float seconds) { StepFrames(static_cast<int>(std::ceil(seconds * 60.0f)) + 1); }

    // Every line of analytics.jsonl, parsed; a line that is not JSON fails the test.
    std::vector<nlohmann::json> AnalyticsLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(Engine::DesktopPublisherSdk::AnalyticsFile());
        std::string line;
        while (std::getline(in, line)) {
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << line;
            lines.push_back(std::move(parsed));
        }
        return lines;
    }
    // "type:event" of every analytics line.
    std::vector<std::string> AnalyticsSummary() const {
        std::vector<std::string> out;
        for (const auto& l : AnalyticsLines()) out.push_back(l.value("type", "?") + ":" + l.value("event", "?"));
        return out;
    }

    TempDir dir{"inkbloom-ads-test"};
    std::shared_ptr<RecordingJavaBridge> bridge = std::make_shared<RecordingJavaBridge>();
    std::shared_ptr<Engine::DesktopAdNetwork> network = std::make_shared<Engine::DesktopAdNetwork>();
};

}  // namespace AdsTest

// Shared by the rate panel's tests: the start screens' fixture (own resource root,
// preference store, settings, recorded web addresses) plus what the panel's upload needs
// (the package, the publisher's client id, the cipher key, the store's web page, a
// desktop Java bridge), and helpers that show the panel and step it through its slides.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Coroutine.h"
#include "engine/net/WebRequestManager.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/JavaBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/services/RatePanelController.h"
#include "game/services/StarsController.h"
#include "game/ui/StartScreensFixture.h"

namespace RatePanelTest {

constexpr const char* PackageName = "com.inkbloom.puzzle";
constexpr const char* StorePage = "https://play.google.com/store/apps/details?id=com.inkbloom.puzzle";

class Fixture : public StartScreens::Fixture {
protected:
    using Controller = RateSystem::RatePanelController;
    using PanelType = RateSystem::RatePanelType;

    Fixture() {
        Engine::Settings::Set("packageName", PackageName);
        Engine::Settings::Set("publisher.clientId", "cid-42");
        Engine::Settings::Set("feedback.cipherKey", "k%w!r*d=");
        Engine::Settings::Set("store.webDetailsUrl", "https://play.google.com/store/apps/details");
        Engine::JavaBridge::Set(Engine::MakeDesktopJavaBridge());
    }
    ~Fixture() override {
        Engine::WebRequestManager::Instance().AbortAll();
        Engine::WebRequestManager::Instance().WaitAll(5);
        Engine::JavaBridge::Set(nullptr);
    }

    // What the host's callbacks heard.
    struct Heard {
        int likes = 0, dislikes = 0;
        std::vector<std::string> sent;
        std::vector<PanelType> closed;
    };

    // ShowPanel with callbacks that write into `heard`.
    bool Show(Heard& heard) {
        return Controller::ShowPanel([&heard] { ++heard.likes; }, [&heard] { ++heard.dislikes; },
                                     [&heard](const std::string& content) { heard.sent.push_back(content); },
                                     [&heard](PanelType shown) { heard.closed.push_back(shown); });
    }
    // Shows the panel and lets it slide in.
    Controller* ShowAndSettle(Heard& heard) {
        EXPECT_TRUE(Show(heard));
        StepSeconds(0.6f);
        return Controller::Current();
    }
    // From the like/dislike page to the form, slides done.
    void ToForm(Controller& panel) {
        panel.DisLikeButton->Click();
        StepSeconds(1.5f);
    }

    // Replaces the panel's template with the shipped one changed by `change`.
    void WriteRateCanvas(const std::function<void(nlohmann::json&)>& change) {
        std::ifstream in(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "RateCanvas.json");
        nlohmann::json doc = nlohmann::json::parse(in);
        change(doc);
        WriteResource("RateCanvas.json", doc.dump());
    }
    // The controller's fields in a template document.
    static nlohmann::json& ControllerFields(nlohmann::json& doc) {
        for (auto& component : doc["components"]) {
            if (component["type"] == "RatePanelController") return component;
        }
        throw std::runtime_error("no RatePanelController in RateCanvas");
    }

    // Frames until `done` holds, polling the web requests like the frame loop; false
    // when `seconds` of game time and as many seconds of real time have passed first (a
    // loopback answer on a busy machine can take longer than the game's frames do).
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        for (int i = 0;; ++i) {
            Engine::WebRequestManager::Instance().Poll();
            StepFrames(1);
            if (done()) return true;
            if (i >= static_cast<int>(seconds * 60)) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    static float PanelY(const Controller& panel) { return panel.PanelY(); }
    int RateCanvases() const {
        int count = 0;
        for (auto* c : scene.FindObjectsOfType<Controller>(true)) count += c != nullptr;
        return count;
    }
};

}  // namespace RatePanelTest

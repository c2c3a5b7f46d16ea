// Shared by the promotion entry's tests: the ads fixture (fresh data folder, preference
// store, settings, the recording desktop Java bridge, analytics.jsonl read back) plus the
// entry's own pieces: the cloud attributes the desktop publisher SDK answers, a pinned
// local clock, a reachable network, a cache folder of the test's own, fast system timers,
// and the real container template.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequestManager.h"
#include "game/ads/AdsTestSupport.h"
#include "game/core/GameContext.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/promotion/GameCenterContainer.h"
#include "game/promotion/GameCenterEntry.h"
#include "game/promotion/LogoButtonController.h"
#include "game/promotion/TreasureBoxController.h"
#include "support/FrameLoop.h"

namespace GameCenterTest {

using Tools = Game::PlayerPrefsTools;

// 25 December 2026, 10:00:00 local time.
inline Engine::DateTime Noonish() { return *Engine::DateTime::FromParts(2026, 12, 25, 10, 0, 0); }

class Fixture : public AdsTest::AdsFixture {
protected:
    Fixture() {
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        Engine::DateTime::SetLocalNowOverride(Noonish());
        Game::GameContext::Current().promotionCacheFolder = dir.path() / "cache";
        // A second of a system timer lasts a millisecond of the worker.
        Game::GameContext::Current().gameCenter.timerMillisecondsPerSecond = 1;
    }
    ~Fixture() override {
        // A screen asked for and never delivered would open in the next test.
        while (Engine::JavaBridge::PendingMessages() > 0) Engine::JavaBridge::DeliverMessages();
        Engine::WebRequestManager::Instance().AbortAll();
        Engine::WebRequestManager::Instance().WaitAll(5);
        scene.UnloadAll(false);
        Engine::DateTime::SetLocalNowOverride(std::nullopt);
        Engine::Network::SetReachabilityOverride(std::nullopt);
        Engine::Resources::SetRoot(savedRoot);
    }
    const std::filesystem::path savedRoot = Engine::Resources::Root();

    // What the publisher's remote configuration answers.
    void SetCloud(const nlohmann::json& attributes) {
        std::ofstream(Engine::DesktopPublisherSdk::CloudAttributesFile()) << attributes.dump();
    }
    // The entry switched on, shown at once, no bubble unless asked.
    static nlohmann::json Shown(nlohmann::json more = nlohmann::json::object()) {
        nlohmann::json cloud = {{"uPz2s8k", 1}, {"dPkleB6", 0}, {"rPjyUz5", 0}};
        for (auto& [key, value] : more.items()) cloud[key] = value;
        return cloud;
    }

    // The container from the game's template, started (its entry has read the cloud).
    Game::GameCenterContainer* MakeContainer() {
        Engine::GameObject* root = Engine::Template::Instantiate(Game::GameCenterContainer::TemplatePath);
        EXPECT_TRUE(root) << "no container template";
        if (!root) return nullptr;
        StepFrames(1);
        return root->GetComponent<Game::GameCenterContainer>();
    }
    Engine::GameObject* Find(const std::string& path) {
        auto* container = Game::GameCenterContainer::Instance();
        Engine::Transform* found = container ? container->transform()->Find(path) : nullptr;
        return found ? found->gameObject() : nullptr;
    }
    Engine::GameObject* Buttons() { return Find("Layout/Buttons"); }
    Engine::GameObject* Logo() { return Find("Layout/Buttons/btnLogo"); }
    Game::LogoButtonController* LogoController() {
        Engine::GameObject* logo = Logo();
        return logo ? logo->GetComponent<Game::LogoButtonController>() : nullptr;
    }
    Game::TreasureBoxController* Box() {
        Engine::GameObject* box = Find("Layout/Buttons/btnBox");
        return box ? box->GetComponent<Game::TreasureBoxController>() : nullptr;
    }

    // Frames (and web requests) until `done` holds, in real time for the timers' workers.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        return TestSupport::RunFramesUntil(scene, done, seconds) || done();
    }

    // The show and click events of the entry: "<event>:<name_s>:<type_s>[:<category_s>]".
    std::vector<std::string> EntryEvents() const {
        std::vector<std::string> out;
        for (const auto& line : AnalyticsLines()) {
            if (line.value("type", "") != "logEvent") continue;
            const auto& p = line["parameters"];
            std::string text = line.value("event", "?") + ":" + p.value("name_s", "") + ":" + p.value("type_s", "");
            if (p.contains("category_s")) text += ":" + p.value("category_s", "");
            out.push_back(text);
        }
        return out;
    }
    // The startThisActivity calls: "<tab>:<prompt>".
    std::vector<std::string> ActivityStarts() const {
        std::vector<std::string> out;
        for (const auto& call : bridge->Calls("startThisActivity")) {
            out.push_back(std::to_string(call.args[1].AsInt()) + ":" + *call.args[2].AsString());
        }
        return out;
    }
};

}  // namespace GameCenterTest

// Shared by the promotion bar tests: the result views of the game (the reward-views
// fixture: shipped templates, ad facade over the desktop publisher SDK, analytics file)
// plus a promotion service on loopback that answers the list a test sets, serves icon
// pictures (one can be held back until released, one always fails) and counts the
// tracking requests. The bar is made from its shipped template on the root canvas.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Settings.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequestManager.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "game/core/GameContext.h"
#include "game/promotion/AdItemController.h"
#include "game/promotion/PromotionBarStartup.h"
#include "game/promotion/PromotionPanelManager.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/UrlOpener.h"
#include "support/LoopbackServer.h"

namespace PromotionTest {

// A promotion service: the last request body, the list it answers, icons, tracking.
class PromotionServer {
public:
    PromotionServer() {
        server.Post("/mirel/api/ostra/getAd", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            bodies.push_back(req.body);
            contentType = req.get_header_value("Content-Type");
            res.set_content(answer, "application/json");
        });
        server.Get(R"(/icon/(\w+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            {
                std::lock_guard lock(mutex);
                ++iconHits[name];
            }
            if (name == "broken") {
                res.status = 404;
                return;
            }
            if (name == "notapicture") {
                res.set_content("<html>not a picture</html>", "image/png");
                return;
            }
            if (name == "held") {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!released && !stopping && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            res.set_content(IconPng(name), "image/png");
        });
        server.Get(R"(/track/(view|click)/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++tracks[std::string(req.matches[1]) + ":" + std::string(req.matches[2])];
            res.set_content("ok", "text/plain");
        });
        server.Start();
    }
    ~PromotionServer() {
        stopping = true;
        server.Stop();
    }

    std::string Base() const { return server.Url(""); }
    void SetAnswer(std::string text) {
        std::lock_guard lock(mutex);
        answer = std::move(text);
    }
    std::vector<std::string> Bodies() {
        std::lock_guard lock(mutex);
        return bodies;
    }
    std::string ContentType() {
        std::lock_guard lock(mutex);
        return contentType;
    }
    int Track(const std::string& key) {
        std::lock_guard lock(mutex);
        return tracks[key];
    }
    int IconHits(const std::string& name) {
        std::lock_guard lock(mutex);
        return iconHits[name];
    }
    void Release() { released = true; }

    // A small square picture in a colour of its own per name.
    static std::string IconPng(const std::string& name) {
        const std::size_t hash = std::hash<std::string>{}(name);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr,
                     SDL_MapRGBA(surface->format, static_cast<Uint8>(60 + hash % 180), static_cast<Uint8>(60 + (hash >> 8) % 180),
                                 static_cast<Uint8>(60 + (hash >> 16) % 180), 255));
        SDL_RWops* out = SDL_RWFromFile((std::filesystem::temp_directory_path() / ("inkbloom-icon-" + name + ".png")).c_str(), "wb");
        IMG_SavePNG_RW(surface, out, 1);
        SDL_FreeSurface(surface);
        std::ifstream in(std::filesystem::temp_directory_path() / ("inkbloom-icon-" + name + ".png"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    TestSupport::LoopbackServer server;
    std::atomic<bool> stopping{false};
    std::atomic<bool> released{false};
    std::mutex mutex;
    std::string answer = R"({"code":1})";
    std::string contentType;
    std::vector<std::string> bodies;
    std::map<std::string, int> tracks;
    std::map<std::string, int> iconHits;
};

// One entry of a list the service answers; `name` picks the icon and the tracking ids.
inline nlohmann::json Entry(const std::string& name, const std::string& base, const std::string& clickUrl = "") {
    return {{"stype", "app"},
            {"clickTrack", {base + "/track/click/" + name}},
            {"viewTrack", {base + "/track/view/" + name}},
            {"clickUrl", clickUrl.empty() ? "market://details?id=com.example." + name : clickUrl},
            {"pkgname", "com.example." + name},
            {"adId", "ad-" + name},
            {"contentType", 1},
            {"res", {{{"id", 1}, {"label", "Game " + name}, {"desc", "d"}, {"icon", base + "/icon/" + name + ".png"},
                      {"cta", "Play"}, {"adchoice", ""}, {"items", nlohmann::json::array()}}}},
            {"expireTime", 0}};
}

inline std::string Answer(const nlohmann::json& entries, const std::string& adpid = "75011255") {
    return nlohmann::json{{"code", 0}, {"data", {{adpid, {{"adorder", {entries}}}}}}}.dump();
}

class PromotionBarFixture : public RewardViewsTest::RewardViewsFixture {
protected:
    PromotionBarFixture() {
        Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        Game::GameContext::Current().promotionCacheFolder = dir.path() / "cache";
        Engine::Settings::Set("promotion.host", server.Base());
        Engine::Settings::Set("packageName", "com.inkbloom.puzzle");
        Engine::Settings::Set("store.webDetailsUrl", "https://play.google.com/store/apps/details");
        Game::UrlOpener::SetHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~PromotionBarFixture() override { Engine::Network::SetReachabilityOverride(std::nullopt); }

    void WriteCloud(const nlohmann::json& values) {
        std::ofstream(Engine::DesktopPublisherSdk::CloudAttributesFile()) << values.dump();
    }
    // N entries named e0, e1, ...
    nlohmann::json Entries(int count) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i) list.push_back(Entry("e" + std::to_string(i), server.Base()));
        return list;
    }

    // The game's views and the bar on the root canvas, with the hooks installed (and no
    // cross-promotion container: the bar does without it).
    Game::PromotionPanelManager* MakeBar() {
        Build();
        Game::InstallPromotionBarStartup();
        Engine::GameObject* panel = Game::CreatePromotionPanel(*canvas);
        return panel ? panel->GetComponent<Game::PromotionPanelManager>() : nullptr;
    }

    // Frames of game time with the web requests polled, plus a little real time per
    // frame for the loopback server to answer.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.Step(Dt);
            Engine::WebRequestManager::Instance().Poll();
        }
    }
    bool StepUntil(const std::function<bool()>& done, double realSeconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until every one of `count` tiles has its icon and has joined the bar or the cache.
    bool WaitForTiles(Game::PromotionPanelManager& bar, std::size_t count) {
        return StepUntil([&] { return bar.ShowingItems.size() + bar.CacheItems.size() >= count; });
    }
    // Real time with the web requests polled but no game time passing (no flip turns).
    void PollFor(double realSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            Engine::WebRequestManager::Instance().Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Until the tracking counter reaches `count` (the GETs are answered in real time;
    // no game time passes meanwhile).
    bool WaitForTrack(const std::string& key, int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (server.Track(key) < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Engine::WebRequestManager::Instance().Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static std::vector<std::string> Titles(const std::vector<Engine::Ref<Game::AdItemController>>& tiles) {
        std::vector<std::string> names;
        for (const auto& t : tiles) names.push_back(t ? t->ItemInfo().res.front().label : "<gone>");
        return names;
    }
    int LogEvents(const std::string& word) const {
        int n = 0;
        for (const auto& line : AnalyticsLines()) {
            if (line.value("type", "") == "logEvent" && line.value("event", "") == word) ++n;
        }
        return n;
    }

    PromotionServer server;
    std::vector<std::string> opened;
};

}  // namespace PromotionTest

// Shared by the promotion video tests: a loopback file server with the game's own sample
// clips (and any bytes a test adds), a fresh user data folder where the desktop publisher
// SDK finds its cloud attributes (cloud.json) and cloud files (cloud/gamevideo.json), a
// fresh preference store and cache folder, and the frame loop driven by hand (scene,
// web requests) with the Loom dispatcher in the scene. Built only with cpp-httplib's own
// flags (its classes change layout with them).
#pragma once

#include <gtest/gtest.h>

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataPaths.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequestManager.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "game/core/GameContext.h"
#include "game/promotion/DownLoad.h"
#include "game/promotion/Loom.h"
#include "game/promotion/Utils.h"
#include "game/promotion/VideoResourceManager.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/FrameLoop.h"

namespace PromotionVideos {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
// Every file, folder and link under `root`, relative to it (links not followed).
inline std::set<std::string> Listing(const fs::path& root) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        names.insert(fs::relative(it->path(), root).string());
    }
    return names;
}

// Serves /v/<name> from a table of bytes and counts what was asked for.
// Our clips (and pictures) by name under "/v/".
class ClipServer : public TestSupport::LoopbackFileServer {
public:
    ClipServer() : LoopbackFileServer("/v/") {}
};

// One clip the server has: its name there, bytes and MD5.
struct Clip {
    std::string name;
    std::string bytes;
    std::string md5;
};

// The folders, store and server of one test; the scene comes from the test's fixture.
class Environment {
public:
    Environment() : savedRoot(Engine::Resources::Root()) {
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Engine::DataPaths::SetUserDataDir(dir.path() / "data");
        fs::create_directories(dir.path() / "data");
        EXPECT_TRUE(Engine::PlayerPrefs::Open(dir.path() / "data" / "prefs.sqlite"));
        cache = dir.path() / "cache";
        Game::GameContext::Current().promotionCacheFolder = cache;
        Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    ~Environment() {
        Game::VideoResourceManager::WaitForDeletions();
        Engine::WebRequestManager::Instance().AbortAll();
        Engine::WebRequestManager::Instance().WaitAll(5);
        Engine::Network::SetReachabilityOverride(std::nullopt);
        Engine::PlayerPrefs::Close();
        Engine::DataPaths::SetUserDataDir({});
        Engine::Resources::SetRoot(savedRoot);
    }

    // A clip of the resource root ("sample1"), served under `name` with `extra` bytes
    // appended (an MP4 reader ignores what follows the movie), so several distinct
    // videos can come from one clip.
    Clip AddClip(const std::string& name, const std::string& source = "sample1", const std::string& extra = "") {
        Clip clip{name + ".mp4", ReadFile(fs::path(INKBLOOM_TEST_RESOURCE_ROOT) / "Video" / (source + ".mp4")) + extra, ""};
        EXPECT_GT(clip.bytes.size(), 1000u) << source;
        const fs::path scratch = dir.path() / "scratch.bin";
        WriteFile(scratch, clip.bytes);
        clip.md5 = Game::Utils::CalculateMd5Hash(scratch);
        fs::remove(scratch);
        server.Serve(clip.name, clip.bytes);
        return clip;
    }
    // A list entry for a clip.
    nlohmann::json Entry(const Clip& clip, const std::string& title = "", const std::string& link = "") const {
        return {{"package_name", "com.inkbloom." + clip.name.substr(0, clip.name.find('.'))},
                {"pkg_url", link.empty() ? "https://store.inkbloom.test/" + clip.name : link},
                {"text_title", title.empty() ? "Title of " + clip.name : title},
                {"video_url", server.Url(clip.name)},
                {"md5", clip.md5},
                {"image_url", ""}};
    }

    // The cloud file the desktop publisher SDK answers for "gamevideo.json".
    void SetList(const std::string& text) const {
        WriteFile(Engine::DesktopPublisherSdk::CloudFolder() / "gamevideo.json", text);
    }
    void SetList(const nlohmann::json& entries) const { SetList(entries.dump()); }
    // The cloud attributes (key -> value).
    void SetCloud(const nlohmann::json& attributes) const {
        WriteFile(Engine::DesktopPublisherSdk::CloudAttributesFile(), attributes.dump());
    }

    fs::path VideoFolder() const { return cache / "Videos"; }
    fs::path CachedFile(const Clip& clip) const { return VideoFolder() / (clip.md5 + ".mp4"); }

    // How many promotion video events ("show" or "click") of a type ("embedded_video")
    // the desktop publisher SDK logged, each with the recommendation's name.
    int Events(const std::string& event, const std::string& type) const {
        int count = 0;
        std::ifstream in(Engine::DesktopPublisherSdk::AnalyticsFile());
        std::string line;
        while (std::getline(in, line)) {
            const auto logged = nlohmann::json::parse(line, nullptr, false);
            if (!logged.is_object() || logged.value("type", "") != "logEvent" || logged.value("event", "") != event) continue;
            const nlohmann::json parameters = logged.value("parameters", nlohmann::json::object());
            if (parameters.value("type_s", "") == type && parameters.value("name_s", "") == "nimbrook_game_video_recommend")
                ++count;
        }
        return count;
    }

    fs::path savedRoot;
    TempDir dir{"inkbloom-promotion-videos"};
    fs::path cache;
    ClipServer server;
};

// Steps the scene and the web requests, as the frame loop does, until `done` holds.
inline bool RunUntil(Engine::Scene& scene, const std::function<bool()>& done, double seconds = 10) {
    return TestSupport::RunFramesUntil(scene, done, seconds);
}
inline bool RunUntilDownloaded(Engine::Scene& scene, double seconds = 10) {
    return RunUntil(
        scene,
        [] { return !Game::DownLoad::Instance()->IsDownloading() && Game::DownLoad::Instance()->WaitingCount() == 0; },
        seconds);
}

}  // namespace PromotionVideos

#endif

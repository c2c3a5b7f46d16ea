/*
 * Offers the sample clips through the local server and tells the desktop SDK about them by way of
 * files. The constructor finds and hashes each clip and registers the routes, while Publish needs
 * the address known only after the start. The clips member joins the two steps: the list written
 * to disk comes from the same entries the routes were given. Failures end in a log line or are
 * passed over, and the caller is not told.
 */
#include "app/PromotionVideoServices.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "game/promotion/Utils.h"
#include "game/promotion/VideoPromotionController.h"
#include "services/PublisherServices.h"

namespace App {
namespace {

struct OwnClip {
    const char* name;
    const char* title;
};
// Our own sample clips (assets/cmake/video.cmake), promoting this game itself.
constexpr OwnClip OwnClips[] = {{"sample1", "Daisy drift"}, {"sample2", "Cup slide"}};

bool WriteText(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    // The folder error is not looked at: if the folder is missing, the open fails and the stream's
    // state gives false.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

PromotionVideoServices::PromotionVideoServices(Services::PublisherServices& services) {
    const std::string package = Engine::Settings::GetString("packageName");
    for (const OwnClip& own : OwnClips) {
        const auto file = Engine::Resources::Find(std::string("Video/") + own.name, {".mp4"});
        if (!file) continue;
        const std::string md5 = Game::Utils::CalculateMd5Hash(*file);
        // A clip that is missing or cannot be hashed is left out of both the routes and the list.
        if (md5.empty()) continue;
        clips.push_back({own.name, *file, md5, own.title, package, package.empty() ? "" : "market://details?id=" + package});
    }
    if (!Services::PromotionVideoRoutes::Add(services, clips)) {
        Engine::Log::Warning("Local publisher services: the promotion video routes could not be added");
    }
}

void PromotionVideoServices::Publish(const std::string& baseUrl) const {
    const auto cloudFile = Engine::DesktopPublisherSdk::CloudFolder() / Services::PromotionVideoRoutes::kCloudFileName;
    // The list goes first, so a failed write returns before the switch is set for videos that have
    // no list.
    if (!WriteText(cloudFile, Services::PromotionVideoRoutes::ListText(baseUrl, clips))) {
        Engine::Log::Warning("Local publisher services: the promotion video list could not be written");
        return;
    }
    // The switch goes in beside whatever else the cloud attributes hold; a value already
    // there (a person trying other settings) is kept.
    const auto attributesFile = Engine::DesktopPublisherSdk::CloudAttributesFile();
    nlohmann::json attributes = nlohmann::json::object();
    // A file that cannot be opened is no error: the object stays empty and the file is written
    // below with the switch alone.
    if (std::ifstream in(attributesFile, std::ios::binary); in) {
        try {
            attributes = Engine::JsonReader::Parse(std::string(std::istreambuf_iterator<char>(in), {}), "cloud.json");
        } catch (const Engine::JsonReadError&) {
            Engine::Log::Warning("Local publisher services: cloud.json is not JSON; the video switch is not set");
            return;
        }
        // The key lookup and assignment below need an object. A file holding an array, for
        // example, is left as it is.
        if (!attributes.is_object()) return;
    }
    const char* key = Game::VideoPromotionController::NIMBROOK_GAMECENTER_GAME_VIDEO_TIMES;
    // A null counts as no value and is replaced by 1, while a stored 0 is a value and stays.
    if (attributes.contains(key) && !attributes[key].is_null()) return;
    attributes[key] = 1;
    if (!WriteText(attributesFile, attributes.dump(2))) {
        Engine::Log::Warning("Local publisher services: cloud.json could not be written");
    }
}

}  // namespace App

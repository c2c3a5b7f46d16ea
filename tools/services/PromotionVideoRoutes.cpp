/*
 * Hands out a JSON list of promotion clips, and the clip files themselves, through routes
 * registered on a PublisherServices object. The list text is built and the clip is read from disk
 * anew for each request, so the list carries the base address, which is known only once the server
 * runs. The routes have to be added before the server starts, as AddGet refuses them afterwards.
 */
#include "services/PromotionVideoRoutes.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "services/PublisherServices.h"

namespace Services {
namespace {

// The clip read at request time, so a rebuilt clip is served as it is now.
bool ReadClip(const std::filesystem::path& file, std::string& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The size is checked before a byte is read, so an oversized file never fills memory; one of
    // exactly kMaxClipBytes still passes.
    if (ec || size > PromotionVideoRoutes::kMaxClipBytes) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

std::string PromotionVideoRoutes::ListText(const std::string& baseUrl, const std::vector<PromotionClip>& clips) {
    nlohmann::json list = nlohmann::json::array();
    for (const PromotionClip& clip : clips) {
        list.push_back({{"package_name", clip.packageName},
                        {"pkg_url", clip.storeLink},
                        {"text_title", clip.title},
                        {"video_url", baseUrl + kVideoPrefix + clip.name + ".mp4"},
                        {"md5", clip.md5},
                        {"image_url", ""}});
    }
    return list.dump(2);
}

bool PromotionVideoRoutes::Add(PublisherServices& services, const std::vector<PromotionClip>& clips) {
    bool added = services.AddGet(kListPath, [&services, clips](const httplib::Request&, httplib::Response& response) {
        response.set_content(ListText(services.BaseUrl(), clips), "application/json");
    });
    for (const PromotionClip& clip : clips) {
        const std::filesystem::path file = clip.file;
        // AddGet stands left of && so that it still runs after an earlier failure: one taken route
        // makes the result false without leaving out the clips after it.
        added = services.AddGet(kVideoPrefix + clip.name + ".mp4",
                                [file](const httplib::Request&, httplib::Response& response) {
                                    std::string body;
                                    if (!ReadClip(file, body)) {
                                        response.status = 404;
                                        return;
                                    }
                                    response.set_content(std::move(body), "video/mp4");
                                }) &&
                added;
    }
    return added;
}

}  // namespace Services

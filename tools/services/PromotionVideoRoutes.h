// The promotion videos of the local publisher services: the cloud file "gamevideo.json"
// (the list of promoted videos) and the video files it points at, so the start menu can
// play a promotion video in desktop play. The clips are the game's own sample clips.
//
//     PromotionVideoRoutes::Add(services, {{"sample1", root / "Video/sample1.mp4", md5, title, link}});
//     services.Start(folder);
//     PromotionVideoRoutes::ListText(services.BaseUrl(), clips);   // what the list route answers
//
// Routes (added before Start):
//   GET /cloud/files/gamevideo.json     the list, its video addresses on this server
//   GET /promotion/videos/<name>.mp4    one clip, video/mp4
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Services {

class PublisherServices;

struct PromotionClip {
    std::string name;             // the file's name on the server, without ".mp4"
    std::filesystem::path file;   // the clip on disk
    std::string md5;              // of the file, 32 lower-case hexadecimal digits
    std::string title;
    std::string packageName;
    std::string storeLink;
};

class PromotionVideoRoutes {
public:
    static constexpr const char* kCloudFileName = "gamevideo.json";
    static constexpr const char* kListPath = "/cloud/files/gamevideo.json";
    static constexpr const char* kVideoPrefix = "/promotion/videos/";
    // A clip file above this is not served (the game's own clips are a few KB).
    static constexpr std::uintmax_t kMaxClipBytes = 8 * 1024 * 1024;

    // The list route and one route per clip; false when a route cannot be added.
    static bool Add(PublisherServices& services, const std::vector<PromotionClip>& clips);
    // The list document with the video addresses under `baseUrl`.
    static std::string ListText(const std::string& baseUrl, const std::vector<PromotionClip>& clips);
};

}  // namespace Services

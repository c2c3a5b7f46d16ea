// The promotion service of the local publisher services: the list of promoted games the
// result screen's bar shows, with our own sample games, their icons and their pages,
// and the tracking addresses the bar reports views and clicks to (every request is
// written to the server's request record, so a person can see the reports arrive).
//
//   POST /mirel/api/ostra/getAd          {"osType","packageName","adpid","requestId","adnum"}
//        -> {"code":0,"data":{"<adpid>":{"adorder":[[entry, ...]]}}}, at most adnum entries
//           (400 with {"code":1} for a body that is not such a request)
//   GET  /promotion/icon/<id>.png        a sample game's icon (from the icon folder)
//   GET  /promotion/game/<id>            the sample game's page (what a tap opens)
//   GET  /promotion/track/view/<id>      a view report;  /promotion/track/click/<id> a click
//
//     Services::AddPromotionRoutes(services, resourceRoot / "Promotion" / "Samples");
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace Services {

class PublisherServices;

struct SampleGame {
    std::string id;     // icon file name and route part: letters only
    std::string title;
    std::string blurb;  // one line for its page
};

constexpr const char* kPromotionPath = "/mirel/api/ostra/getAd";
constexpr const char* kPromotionIconPrefix = "/promotion/icon/";
constexpr const char* kPromotionGamePrefix = "/promotion/game/";
constexpr const char* kPromotionTrackPrefix = "/promotion/track/";
constexpr std::size_t kPromotionMaxEntries = 10;

// The seven sample games, in list order.
const std::vector<SampleGame>& SampleGames();

// Registers the routes (before Start). The icons are "<id>.png" in iconFolder; a missing
// icon is answered 404, which keeps its tile hidden in the game. False when a route is
// taken already.
bool AddPromotionRoutes(PublisherServices& services, const std::filesystem::path& iconFolder);

}  // namespace Services

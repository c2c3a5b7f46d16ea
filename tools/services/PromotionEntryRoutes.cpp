#include "services/PromotionEntryRoutes.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace Services {

namespace {

// Served name -> file of our own art.
const std::map<std::string, std::string, std::less<>> kPictures = {
    {"closed_box.png", "BoxClosedGold.png"},
    {"opened_box.png", "BoxOpenedGold.png"},
    {"invite_bubble.png", "InviteBubbleGold.png"},
};

nlohmann::json Attributes(const std::string& base) {
    const std::string pictures = base + kPromotionPicturesPath;
    return {
        {"uPz2s8k", 1},     // the entry is on
        {"dPkleB6", 0},     // its buttons show at once
        {"GHVeFEC", 5},     // draws a day
        {"AGcTku", 1800},   // seconds between draws
        {"y9Ew52", 500},    // gold per draw
        {"7PXswh7", 1000},  // gold of the video mission
        {"uHstZrU", 2},     // the invite bubble at every third move-in
        {"rPjyUz5", 5},     // for five seconds
        {"gPAlzUn", pictures + "closed_box.png"},
        {"FP16gxm", pictures + "opened_box.png"},
        {"nPBH917", pictures + "invite_bubble.png"},
    };
}

}  // namespace

void AddPromotionEntryRoutes(PublisherServices& services, std::filesystem::path pictureFolder) {
    services.AddGet(kCloudAttributesPath, [&services](const httplib::Request&, httplib::Response& response) {
        response.set_content(Attributes(services.BaseUrl()).dump(), "application/json");
    });
    for (const auto& [served, file] : kPictures) {
        services.AddGet(std::string(kPromotionPicturesPath) + served,
                        [path = pictureFolder / file](const httplib::Request&, httplib::Response& response) {
                            std::ifstream in(path, std::ios::binary);
                            if (!in) {
                                response.status = 404;
                                return;
                            }
                            response.set_content(std::string(std::istreambuf_iterator<char>(in), {}), "image/png");
                        });
    }
}

}  // namespace Services

// The local services' promotion videos (tools/services/PromotionVideoRoutes): the game's
// own sample clips served with their list, and the list put where the desktop publisher
// SDK reads cloud files (<user data>/cloud/gamevideo.json), with the video switch
// "9p3Lag" set to 1 in <user data>/cloud.json when it has no value there yet, so the
// start menu plays a promotion video from its second opening on.
#pragma once

#include <string>
#include <vector>

#include "services/PromotionVideoRoutes.h"

namespace Services {
class PublisherServices;
}

namespace App {

class PromotionVideoServices {
public:
    // Before the server starts: the routes for the clips found in the resource root.
    explicit PromotionVideoServices(Services::PublisherServices& services);
    // Once it runs at `baseUrl`: the cloud file and the switch for the desktop SDK.
    void Publish(const std::string& baseUrl) const;

    const std::vector<Services::PromotionClip>& Clips() const { return clips; }

private:
    std::vector<Services::PromotionClip> clips;
};

}  // namespace App

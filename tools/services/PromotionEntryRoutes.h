// The promotion entry's share of the local publisher services: the cloud attributes the
// desktop publisher SDK fetches ("publisher.cloudUrl") with the entry switched on, and
// the publisher's treasure-box and invite-bubble pictures (our own art, from the game's
// resource root) that those attributes point at.
//
//   GET /cloud/attributes.json           the attributes (a JSON object), pictures on this server
//   GET /promotion/pictures/<name>.png   closed_box, opened_box, invite_bubble; 404 otherwise
#pragma once

#include <filesystem>

#include "services/PublisherServices.h"

namespace Services {

inline constexpr const char* kCloudAttributesPath = "/cloud/attributes.json";
inline constexpr const char* kPromotionPicturesPath = "/promotion/pictures/";

// Before services.Start. `pictureFolder` holds BoxClosedGold.png, BoxOpenedGold.png and
// InviteBubbleGold.png (the resource root's Texture/Promotion).
void AddPromotionEntryRoutes(PublisherServices& services, std::filesystem::path pictureFolder);

}  // namespace Services

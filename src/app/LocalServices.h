// The local publisher services inside the game (--services local, or the setting
// "services.local": true): a loopback server for the run whose files live in the user
// data folder ("local-services/"), with the game's service addresses pointed at it.
#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace Services {
class PublisherServices;
}

namespace App {

// The folder under the user data folder.
constexpr const char* kLocalServicesFolder = "local-services";

// Starts the server when asked and sets "time.url", "feedback.productionUrl",
// "feedback.preReleaseUrl", "feedback.testUrl", "remoteSettings.url" and
// "publisher.cloudUrl" (the promotion entry's cloud attributes) to its routes, and
// "promotion.host" to the server (the promotion bar's sample games).
// Not asked: nothing (empty result). Asked but it cannot start: one warning, the
// settings stay as they are and the game plays offline (empty result). The server
// stops when the result goes away.
std::unique_ptr<Services::PublisherServices> StartLocalServices(const Options& options);

}  // namespace App

/*
 * Decides whether this run hosts its own publisher server and, once that server listens, writes
 * its addresses into the engine settings. The order matters: the routes are added first, Start
 * then yields the base address, and the settings and the video list come last because each of them
 * holds that address. The caller owns the returned server and has to keep it for as long as those
 * addresses are in use.
 */
#include "app/LocalServices.h"

#include "app/PromotionVideoServices.h"
#include "engine/DataPaths.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "services/PromotionEntryRoutes.h"
#include "services/PromotionRoutes.h"
#include "services/PublisherServices.h"

namespace App {

std::unique_ptr<Services::PublisherServices> StartLocalServices(const Options& options) {
    // The command line wins over the setting: with "services.local" true, --services off still
    // gives false. The setting decides only when the option is unset.
    const bool asked = options.localServices.value_or(Engine::Settings::GetBool("services.local", false));
    if (!asked) return nullptr;
    auto services = std::make_unique<Services::PublisherServices>();
    const PromotionVideoServices promotionVideos(*services);
    Services::AddPromotionRoutes(*services, Engine::Resources::Root() / "Promotion" / "Samples");
    Services::AddPromotionEntryRoutes(*services, Engine::Resources::Root() / "Texture" / "Promotion");
    const std::string base = services->Start(Engine::DataPaths::UserDataDir() / kLocalServicesFolder);
    if (base.empty()) {
        Engine::Log::Warning("Local publisher services could not start (" + services->LastError() +
                             "); the game plays offline");
        return nullptr;
    }
    using Services::PublisherServices;
    Engine::Settings::Set("time.url", base + PublisherServices::kTimePath);
    for (const char* key : {"feedback.productionUrl", "feedback.preReleaseUrl", "feedback.testUrl"}) {
        Engine::Settings::Set(key, base + PublisherServices::kUploadPath);
    }
    Engine::Settings::Set("remoteSettings.url", base + PublisherServices::kRemoteSettingsPath);
    promotionVideos.Publish(base);
    Engine::Settings::Set("promotion.host", base);
    // The publisher SDK's remote configuration comes from the server too (see DesktopPublisherSdk).
    Engine::Settings::Set("publisher.cloudUrl", base + Services::kCloudAttributesPath);
    Engine::Log::Info("Local publisher services listening at " + base + " (files in " + services->Folder().string() +
                      ")");
    return services;
}

}  // namespace App

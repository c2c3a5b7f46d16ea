// OpenStorePage (declared in FeedbackUpload.h): the store link of the "like" button.
#include <string_view>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/services/EncryptUtil.h"
#include "game/services/FeedbackUpload.h"
#include "game/ui/UrlOpener.h"

namespace RateSystem {
namespace {

constexpr std::string_view marketDetails = "market://details?id=";

}  // namespace

bool OpenStorePage(const std::string& link) {
    if (Game::UrlOpener::StartsWithNoCase(link, marketDetails)) {
        // The desktop has no store app: the same page on the store's web site.
        const std::string_view id = std::string_view(link).substr(marketDetails.size());
        const std::string details = Engine::Settings::GetString("store.webDetailsUrl");
        if (id.empty() || details.empty()) {
            Engine::Log::Warning("OpenStorePage: no package name or no \"store.webDetailsUrl\"; nothing opened");
            return false;
        }
        return Game::UrlOpener::Open(details + "?id=" + EncryptUtil::FormEscape(id));
    }
    if (Game::UrlOpener::IsWebAddress(link)) return Game::UrlOpener::Open(link);
    // Not logged as it stands: the link may come from a remote document.
    Engine::Log::Warning("OpenStorePage: refused a link that is neither a store nor a web address");
    return false;
}

}  // namespace RateSystem

#include "game/promotion/GameCenterAndroidUtil.h"

#include "engine/Log.h"
#include "game/services/FeedbackUpload.h"
#include "game/ui/UrlOpener.h"

namespace Game {

std::optional<std::string> GameCenterAndroidUtil::StoreLinkId(std::string_view link) {
    constexpr std::string_view prefix = "market://details?";
    if (!UrlOpener::StartsWithNoCase(link, prefix)) return std::nullopt;
    std::string_view query = link.substr(prefix.size());
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        if (pair.starts_with("id=") && pair.size() > 3) return std::string(pair.substr(3));
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

int GameCenterAndroidUtil::OpenUrl(const std::string& link) {
    if (UrlOpener::StartsWithNoCase(link, "market:")) {
        const auto id = StoreLinkId(link);
        if (!id) {
            Engine::Log::Warning("GameCenterAndroidUtil: a store link without a package id was not opened");
            return NotOpened;
        }
        // The same page on the store's web site, with the id query alone.
        return RateSystem::OpenStorePage("market://details?id=" + *id) ? OpenedInBrowser : NotOpened;
    }
    // http and https open as they are; every other scheme is refused (with a warning
    // that does not repeat the link).
    return RateSystem::OpenStorePage(link) ? OpenedInBrowser : NotOpened;
}

}  // namespace Game

// Opens a promoted game's store page (the promotion bar's tiles, the promotion videos).
// A store-scheme link "market://details?id=<package>[&...]" becomes the store's web
// details page with the same id; on a phone the store app would be asked first, the
// desktop has none, so the page opens in the browser. Only store, http and https links
// are ever opened (RateSystem::OpenStorePage, then Game::UrlOpener): the link comes from
// the promotion service.
//
//     const int how = GameCenterAndroidUtil::OpenUrl(item.clickUrl);
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Game {

class GameCenterAndroidUtil {
public:
    static constexpr int OpenedInStore = 1;
    static constexpr int OpenedInBrowser = 0;
    static constexpr int NotOpened = -1;

    // 1 in the store app (never on the desktop), 0 in the browser, -1 when the link was
    // refused or nothing could open it.
    static int OpenUrl(const std::string& link);

    // The id of a store link (scheme "market", any case; path "details"; query member
    // "id"), or nothing when `link` is not one or its id is empty.
    static std::optional<std::string> StoreLinkId(std::string_view link);
};

}  // namespace Game

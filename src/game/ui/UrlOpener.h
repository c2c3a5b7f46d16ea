// Opens a web address in the system browser (the legal documents of the loading screen).
// Only http and https addresses with a host are opened: an address comes from settings
// that a player or a download could change, and any other scheme ("file:", "javascript:",
// a custom app scheme) would hand control to whatever program the system maps it to.
//
//     UrlOpener::Open(Engine::Settings::GetString("legal.privacyUrl"));
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Game {

class UrlOpener {
public:
    // Receives the address instead of the system browser; true when it was opened.
    using Hook = std::function<bool(const std::string& url)>;

    // False (with a warning) for a refused address or when the system could not open it.
    static bool Open(std::string_view url);
    // "http://" or "https://" (any case) followed by a host, and no spaces or control
    // characters anywhere.
    static bool IsWebAddress(std::string_view url);
    // Whether `text` begins with `lowerPrefix` (written in lower case), in any case: link
    // schemes such as "https://" or "market://".
    static bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix);

    // Replaces the system browser, for tests and headless runs; an empty hook restores it.
    // Held by the game context.
    static void SetHook(Hook hook);
};

}  // namespace Game

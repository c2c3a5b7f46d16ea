/*
 * Judges an address by its text alone, then hands it to the hook if one is set, or else to SDL.
 */
#include "game/ui/UrlOpener.h"

#include <SDL.h>

#include <cctype>

#include "engine/Log.h"
#include "game/core/GameContext.h"

namespace Game {
namespace {

UrlOpener::Hook& CurrentHook() { return GameContext::Current().urlOpenerHook; }

}  // namespace

bool UrlOpener::StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        // Only the text is lowered, so a capital in the prefix would never match. The cast is
        // needed because tolower is undefined for negative values.
        if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
    }
    return true;
}

bool UrlOpener::IsWebAddress(std::string_view url) {
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Refuses space, tab, line breaks and DEL. Bytes from 0x80 up pass, being unsigned here.
        if (u <= 0x20 || u == 0x7F) return false;
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    // The host is what comes before the first path, query or fragment character.
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, end);
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsWebAddress(url)) {
        // The address itself is not logged: it may come from an edited settings file.
        Engine::Log::Warning("UrlOpener: refused an address that is not an http or https web address");
        return false;
    }
    // SDL needs a null-terminated string, which a string_view does not promise.
    const std::string text(url);
    if (const Hook& hook = CurrentHook()) return hook(text);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Engine::Log::Warning(std::string("UrlOpener: the system could not open the address: ") + SDL_GetError());
        return false;
    }
    return true;
}

void UrlOpener::SetHook(Hook hook) { CurrentHook() = std::move(hook); }

}  // namespace Game

// The promotion bar's icon pictures: fetched through the downloader into the cache
// folder, then read into sprites once. A file is fetched once however many tiles wait
// for it, and every waiting tile gets the one sprite.
//
// The file is named by the entry's "md5" when the service sends one (and then only when
// it is exactly 32 hexadecimal digits: anything else keeps the tile hidden, with one
// warning), otherwise by the MD5 of the icon address. Only http and https addresses are
// fetched, and a file is read only when it is small and its picture is of icon size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Sprite;
}

namespace Game {

struct Res;

class PromotionIcons {
public:
    // Gets the sprite, or nullptr when the icon cannot be had (refused, failed, unreadable).
    using Ready = std::function<void(std::shared_ptr<Engine::Sprite>)>;

    static constexpr std::uintmax_t MaxFileBytes = 2u * 1024u * 1024u;
    static constexpr int MaxPictureSide = 1024;

    PromotionIcons();
    ~PromotionIcons();
    PromotionIcons(const PromotionIcons&) = delete;
    PromotionIcons& operator=(const PromotionIcons&) = delete;

    // Calls `ready` at once when the picture is known, otherwise when its download ends.
    void Request(const Res& res, Ready ready);

    // The cache file for `res`, or nothing when it has an md5 that cannot name a file
    // (one warning).
    static std::optional<std::filesystem::path> FileFor(const Res& res);
    // MD5 of a text as 32 lower-case hexadecimal digits.
    static std::string Md5OfText(const std::string& text);
    // The picture in `file` as a sprite; nullptr when it is missing, too big or not a
    // picture (one warning without the file's content).
    static std::shared_ptr<Engine::Sprite> ReadPicture(const std::filesystem::path& file);

private:
    struct State;
    // Shared with the downloader's callbacks, which may run after this object is gone.
    std::shared_ptr<State> state;
};

}  // namespace Game

// The folder the cross-promotion downloads into (box and bubble pictures, promotion
// videos) and the guards on every name that goes into it. The names come from remote
// documents, so none of them is trusted: a file name made from a remote MD5 must be
// exactly 32 hexadecimal digits, and every file written or deleted must lie inside the
// folder, with no "..", no relative names and no link followed out of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Game {

class PromotionCache {
public:
    // The cache folder, created when missing: GameContext::promotionCacheFolder when set,
    // else the player's cache folder (Engine::DataPaths::CacheDir()).
    static std::filesystem::path Folder();

    // Whether `text` is exactly 32 hexadecimal digits, so it can name a file.
    static bool IsMd5Name(std::string_view text);
    // `folder`/`md5``extension` when `md5` is such a name; otherwise nothing, and one
    // warning line that does not repeat the value.
    static std::optional<std::filesystem::path> FileForMd5(const std::filesystem::path& folder, std::string_view md5,
                                                           std::string_view extension);

    // Whether `file` may be written or deleted: an absolute path without "." or ".."
    // parts, strictly inside Folder() once every existing link on the way is resolved,
    // and neither it nor its download's "<file>.part" is a link.
    static bool IsSafeTarget(const std::filesystem::path& file);
    // Deletes a cache file. Refuses (one warning, false) what IsSafeTarget refuses; true
    // when the file is gone afterwards.
    static bool RemoveFile(const std::filesystem::path& file);
};

}  // namespace Game

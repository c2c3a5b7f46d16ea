/*
 * Decides where promotion files live and which paths may be written or deleted there. Folder gives
 * the root, FileForMd5 builds a name inside a given folder, and IsSafeTarget checks a finished
 * path against the root as it stands on disk at that moment. RemoveFile runs that check itself
 * before it deletes.
 */
#include "game/promotion/PromotionCache.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "engine/DataPaths.h"
#include "engine/Log.h"
#include "game/core/GameContext.h"

namespace Game {
namespace {

bool IsHexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// symlink_status looks at the link itself; plain status would follow it and report the target. A
// path that does not exist is no link.
bool IsLink(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
}

// Whether `inner` has every part of `outer` first and at least one more.
bool StrictlyInside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Compares whole path parts, not characters: "/cache2/a.png" shares its first letters with
    // "/cache" but is not inside it.
    auto innerPart = inner.begin();
    for (auto outerPart = outer.begin(); outerPart != outer.end(); ++outerPart, ++innerPart) {
        // A trailing separator shows up as an empty last part.
        if (outerPart->empty() && std::next(outerPart) == outer.end()) break;
        if (innerPart == inner.end() || *innerPart != *outerPart) return false;
    }
    return innerPart != inner.end() && !innerPart->empty();
}

}  // namespace

std::filesystem::path PromotionCache::Folder() {
    std::filesystem::path folder = GameContext::Current().promotionCacheFolder;
    if (folder.empty()) return Engine::DataPaths::CacheDir();
    std::error_code ec;
    // create_directories also returns false when there was nothing to create, so only an error
    // code counts as a failure. The path is returned even then, and later file access fails on its
    // own.
    if (!std::filesystem::is_directory(folder, ec) && !std::filesystem::create_directories(folder, ec) && ec) {
        Engine::Log::Warning("PromotionCache: the cache folder cannot be created: " + ec.message());
    }
    return folder;
}

bool PromotionCache::IsMd5Name(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), IsHexDigit);
}

std::optional<std::filesystem::path> PromotionCache::FileForMd5(const std::filesystem::path& folder,
                                                                std::string_view md5, std::string_view extension) {
    if (!IsMd5Name(md5)) {
        Engine::Log::Warning("PromotionCache: an md5 that is not 32 hexadecimal digits was skipped");
        return std::nullopt;
    }
    return folder / (std::string(md5) + std::string(extension));
}

bool PromotionCache::IsSafeTarget(const std::filesystem::path& file) {
    if (file.empty() || !file.is_absolute()) return false;
    for (const auto& part : file) {
        // Refused before anything is resolved, since resolving would fold ".." away and hide it
        // from this loop.
        if (part == "." || part == "..") return false;
    }
    std::filesystem::path part = file;
    // Appended to the full name, not put in place of the extension: "a.png" gives "a.png.part".
    part += ".part";
    if (IsLink(file) || IsLink(part)) return false;

    std::error_code ec;
    // The root is resolved as well as the file. If the cache folder is itself reached through a
    // link, a resolved file would otherwise never match it.
    const std::filesystem::path root = std::filesystem::weakly_canonical(Folder(), ec);
    if (ec || root.empty()) return false;
    // Resolves every link among the parts that exist: a linked folder inside the cache
    // that points elsewhere ends up outside the root here.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    return StrictlyInside(resolved, root);
}

bool PromotionCache::RemoveFile(const std::filesystem::path& file) {
    if (!IsSafeTarget(file)) {
        Engine::Log::Warning("PromotionCache: a deletion outside the cache folder or behind a link was refused");
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    // Judged by what is there afterwards, not by what remove returned, so a file that never
    // existed also gives true.
    return !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
}

}  // namespace Game

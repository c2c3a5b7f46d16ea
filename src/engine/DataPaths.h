// Where the player's own data lives: the preference database, caches, the analytics log.
// Follows the desktop convention ($XDG_DATA_HOME/inkbloom, else ~/.local/share/inkbloom);
// the command line's --data-dir replaces it.
#pragma once

#include <filesystem>

namespace Engine {

class DataPaths {
public:
    // The user data folder, created (owner-only) when missing. Creation failures are
    // logged; the path is still returned so the caller's own open reports the failure.
    static std::filesystem::path UserDataDir();
    // Replaces the conventional folder (a relative path is taken from the current
    // folder now); an empty path goes back to the convention.
    static void SetUserDataDir(const std::filesystem::path& path);
    // <UserDataDir>/cache, created when missing: downloaded pictures and videos.
    static std::filesystem::path CacheDir();
};

}  // namespace Engine

/*
 * Works out the folder for player data, from an override if one is set, else from XDG_DATA_HOME,
 * the home folder or the temporary folder, and creates it when asked for. The override sits behind
 * a mutex in one shared state; CacheDir builds on UserDataDir and so follows the same choice.
 */
#include "engine/DataPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/Log.h"

namespace Engine {
namespace {

constexpr const char* FolderName = "inkbloom";

struct PathState {
    std::mutex mutex;  // the downloader asks for the cache folder from its worker
    std::filesystem::path overridePath;
};
PathState& State() {
    static PathState state;
    return state;
}

// Only absolute values count; the convention says relative ones are to be ignored.
std::filesystem::path AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty variables are treated alike.
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path HomeDir() {
    if (auto home = AbsoluteEnv("HOME"); !home.empty()) return home;
    // The user database is consulted only when HOME is missing or not absolute.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    return {};
}

std::filesystem::path ConventionalDir() {
    if (auto xdg = AbsoluteEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / FolderName;
    if (auto home = HomeDir(); !home.empty()) return home / ".local" / "share" / FolderName;
    auto fallback = std::filesystem::temp_directory_path() / FolderName;
    Log::Error("No home folder is known; player data goes to " + fallback.string() + " and may not last");
    return fallback;
}

void EnsureFolder(const std::filesystem::path& dir, bool ownerOnly) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return;
    // A false return without an error code means the folder already exists, perhaps made by
    // another thread since the check above, and is no failure.
    if (!std::filesystem::create_directories(dir, ec) && ec) {
        Log::Error("Cannot create the data folder " + dir.string() + ": " + ec.message());
        return;
    }
    // Reached only when the folder was not there at the start, so an existing folder keeps its
    // permissions.
    if (ownerOnly) {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    }
}

}  // namespace

std::filesystem::path DataPaths::UserDataDir() {
    std::filesystem::path dir;
    {
        // The lock covers just the copy, not the file system work below.
        std::lock_guard lock(State().mutex);
        dir = State().overridePath;
    }
    const bool conventional = dir.empty();
    if (conventional) dir = ConventionalDir();
    // The conventional folder is private to the player; a folder named on the command
    // line keeps whatever rights its owner gave it.
    EnsureFolder(dir, conventional);
    return dir;
}

void DataPaths::SetUserDataDir(const std::filesystem::path& path) {
    std::filesystem::path absolute;
    if (!path.empty()) {
        std::error_code ec;
        // Resolved once here, so a later change of working directory does not move the data. An
        // empty path clears the override.
        absolute = std::filesystem::absolute(path, ec);
        if (ec) absolute = path;
    }
    std::lock_guard lock(State().mutex);
    State().overridePath = absolute;
}

std::filesystem::path DataPaths::CacheDir() {
    auto dir = UserDataDir() / "cache";
    EnsureFolder(dir, false);
    return dir;
}

}  // namespace Engine

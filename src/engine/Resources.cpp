/*
 * Turns extensionless resource names into files under one process-wide root folder and reads them
 * whole. LoadText and LoadBytes pass their own extensions to Find, then hand the result to
 * ReadFile, which does no root check itself. Failures come back as nullopt. The root is held
 * without a lock, so set it before other threads load.
 */
#include "engine/Resources.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/Log.h"

namespace Engine {
namespace {
std::filesystem::path& RootPath() {
    static std::filesystem::path root = "assets";
    return root;
}

// A resource path is relative and stays inside the root ("..", absolute paths refused).
bool IsSafeRelative(std::string_view path) {
    if (path.empty()) return false;
    const std::filesystem::path p(path);
    // On Windows "C:foo" has a root name without being absolute, and appending it with / could
    // replace the root.
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compares whole path parts, so "a/../b" is refused while a name like "a..b" passes.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}
}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) { RootPath() = root; }
const std::filesystem::path& Resources::Root() { return RootPath(); }

std::optional<std::filesystem::path> Resources::Find(std::string_view path,
                                                     std::initializer_list<std::string_view> extensions) {
    if (!IsSafeRelative(path)) {
        Log::Error("Resource path refused: " + std::string(path));
        return std::nullopt;
    }
    for (auto ext : extensions) {
        std::filesystem::path file = RootPath() / (std::string(path) + std::string(ext));
        // The error_code overload keeps a failed file check from throwing; the next extension is
        // tried instead.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    // An empty file sets failbit on buffer, not badbit on in, so it returns an empty string rather
    // than nullopt.
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = Find(path, {".json", ".txt"});
    if (!file) {
        Log::Warning("Resource not found: " + std::string(path) + " (text) under " + RootPath().string());
        return std::nullopt;
    }
    return ReadFile(*file);
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) {
    auto file = Find(path, {".bytes"});
    if (!file) {
        Log::Warning("Resource not found: " + std::string(path) + " (bytes) under " + RootPath().string());
        return std::nullopt;
    }
    auto text = ReadFile(*file);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace Engine

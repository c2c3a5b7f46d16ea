// The resource root: a folder of built assets addressed by paths without extension
// ("Prefabs/UI/PlayView", "Pack/ExcelData/Level_Item"). The loader picks the file by
// what is asked for; a missing file is logged once per call with the path and reads empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Resources {
public:
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();

    // The file for a resource path and one of the given extensions (".json", ".txt", ...),
    // tried in order; empty when none exists. Paths that leave the root are refused.
    static std::optional<std::filesystem::path> Find(std::string_view path,
                                                     std::initializer_list<std::string_view> extensions);

    // Text asset: ".json" or ".txt".
    static std::optional<std::string> LoadText(std::string_view path);
    // Binary asset: ".bytes".
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path);

    // Whole file as bytes / text, for callers that already hold a full path.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file);
};

}  // namespace Engine

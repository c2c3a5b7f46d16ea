// The game's settings document (settings.json beside the assets, or --settings FILE, or
// $INKBLOOM_SETTINGS): service addresses, the ad-network key, the feedback cipher key,
// legal-document addresses, package and product names. Values are never logged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

class Settings {
public:
    // Replaces the current settings with the file's; false (and a log line naming the
    // file and the problem, not the content) when it cannot be read or parsed.
    static bool Load(const std::filesystem::path& file);
    static void LoadFromText(std::string_view text);
    static void Clear();

    // Dotted paths reach into objects: "ads.appKey".
    static std::string GetString(std::string_view key, const std::string& fallback = "");
    static int GetInt(std::string_view key, int fallback);
    static double GetNumber(std::string_view key, double fallback);
    static bool GetBool(std::string_view key, bool fallback);
    static bool Has(std::string_view key);
    static const nlohmann::json* Find(std::string_view key);
    // Sets one value at run time (tests, the command line).
    static void Set(std::string_view key, nlohmann::json value);

    static const std::filesystem::path& SourceFile();
};

}  // namespace Engine

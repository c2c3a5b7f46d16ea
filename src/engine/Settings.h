// The game's settings document (settings.json beside the assets, or --settings FILE, or
// $INKBLOOM_SETTINGS): service addresses, the ad-network key, the feedback cipher key,
// legal-document addresses, package and product names. Values are never logged.
#pragma once

#include <climits>
#include <filesystem>
#include <limits>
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

    // Dotted paths reach into objects: "ads.appKey". An absent key gives the fallback
    // quietly; a key holding a value of the wrong type, or a number outside the range
    // the reader gives, gives the fallback with one warning naming the key (once per key
    // until the settings are replaced; the value itself is never logged).
    static std::string GetString(std::string_view key, const std::string& fallback = "");
    static long long GetInt(std::string_view key, long long fallback, long long minimum = INT_MIN,
                            long long maximum = INT_MAX);
    static double GetNumber(std::string_view key, double fallback,
                            double minimum = -std::numeric_limits<double>::max(),
                            double maximum = std::numeric_limits<double>::max());
    static bool GetBool(std::string_view key, bool fallback);
    static bool Has(std::string_view key);
    static const nlohmann::json* Find(std::string_view key);
    // Sets one value at run time (tests, the command line).
    static void Set(std::string_view key, nlohmann::json value);

    static const std::filesystem::path& SourceFile();
};

}  // namespace Engine

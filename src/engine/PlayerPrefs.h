// The process-wide preference store. Opened at start-up on the user data folder, or on
// first use at <UserDataDir>/prefs.sqlite when nobody opened it before.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class PlayerPrefs {
public:
    // Opens the shared store at path (closing any store opened before).
    static bool Open(const std::filesystem::path& path);
    static void Close();
    static bool IsOpen();
    // The default location used when the store is first touched without an Open.
    static std::filesystem::path DefaultPath();

    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.0f);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static bool SetInt(std::string_view key, int value);
    static bool SetFloat(std::string_view key, float value);
    static bool SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
};

}  // namespace Engine

// The process-wide preference store. Opened at start-up on the user data folder, or on
// first use at <UserDataDir>/prefs.sqlite when nobody opened it before. When the file
// cannot be opened for saving, the store runs in memory for the run, so the game goes on.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class PlayerPrefs {
public:
    // Opens the shared store at path (closing any store opened before); in memory, with
    // what the file holds, when the file cannot be opened for saving. False only when not
    // even that works.
    static bool Open(const std::filesystem::path& path);
    static void Close();
    static bool IsOpen();
    // True while sets reach the file.
    static bool IsSaving();
    // True once per opened store, the first time it is asked after the store stopped
    // saving (it runs in memory, or a set failed): the moment to tell the player.
    static bool TakeUnsavedNotice();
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

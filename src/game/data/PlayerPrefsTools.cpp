/*
 * Passes typed reads and writes to Engine::PlayerPrefs and builds the keys that carry a number.
 * Bools are stored as ints. Each write and delete returns through Saved, which lets SaveNotice
 * tell the player about a failed save and hands the store's result back unchanged; reads skip that
 * step.
 */
#include "game/data/PlayerPrefsTools.h"

#include "engine/PlayerPrefs.h"
#include "game/data/SaveNotice.h"

namespace Game {
namespace {

// Compose("Level_", 7, "_EnterNum") gives "Level_7_EnterNum". Values are stored under these exact
// texts, so changing a prefix or suffix would leave earlier saves unread.
std::string Compose(std::string_view prefix, int id, std::string_view suffix) {
    std::string key(prefix);
    key += std::to_string(id);
    key += suffix;
    return key;
}

}  // namespace

std::string PlayerPrefsTools::LevelCrownCountKey(int id) { return Compose(LevelCrownCount, id, "_"); }
std::string PlayerPrefsTools::LevelEnterLevelKey(int id) { return Compose(LevelEnterLevel, id, "_"); }
std::string PlayerPrefsTools::PlayerIsHaveKey(int id) { return Compose(Player_IsHave, id, ""); }
std::string PlayerPrefsTools::LevelEnterNumKey(int level) { return Compose("Level_", level, "_EnterNum"); }
std::string PlayerPrefsTools::LevelSucceedNumKey(int level) { return Compose("Level_", level, "_SucceedNum"); }

std::string PlayerPrefsTools::GetString(std::string_view key, std::string_view defaultValue) {
    return Engine::PlayerPrefs::GetString(key, defaultValue);
}

int PlayerPrefsTools::GetInt(std::string_view key, int defaultValue) {
    return Engine::PlayerPrefs::GetInt(key, defaultValue);
}

float PlayerPrefsTools::GetFloat(std::string_view key, float defaultValue) {
    return Engine::PlayerPrefs::GetFloat(key, defaultValue);
}

bool PlayerPrefsTools::GetBool(std::string_view key, bool defaultValue) {
    // Only an absent key yields the default: with defaultValue true, a stored 0 or 2 still reads
    // false.
    if (!Engine::PlayerPrefs::HasKey(key)) return defaultValue;
    return Engine::PlayerPrefs::GetInt(key, 0) == 1;
}

namespace {

// Every save of the game passes here: one that did not reach the disk (or a store that
// runs in memory) tells the player, once, that progress can't be saved.
bool Saved(bool saved) {
    // The store call is this function's argument, so the write has already been tried when the
    // notice is checked.
    SaveNotice::ShowIfUnsaved();
    return saved;
}

}  // namespace

bool PlayerPrefsTools::SetData(std::string_view key, std::string_view value) {
    return Saved(Engine::PlayerPrefs::SetString(key, value));
}

bool PlayerPrefsTools::SetData(std::string_view key, const char* value) {
    // A null pointer is saved as empty text, because building a string_view from null is
    // undefined.
    return Saved(Engine::PlayerPrefs::SetString(key, value ? std::string_view(value) : std::string_view()));
}

bool PlayerPrefsTools::SetData(std::string_view key, int value) { return Saved(Engine::PlayerPrefs::SetInt(key, value)); }

bool PlayerPrefsTools::SetData(std::string_view key, float value) {
    return Saved(Engine::PlayerPrefs::SetFloat(key, value));
}

bool PlayerPrefsTools::SetData(std::string_view key, bool value) {
    return Saved(Engine::PlayerPrefs::SetInt(key, value ? 1 : 0));
}

bool PlayerPrefsTools::HasKey(std::string_view key) { return Engine::PlayerPrefs::HasKey(key); }

bool PlayerPrefsTools::DeleteKey(std::string_view key) { return Saved(Engine::PlayerPrefs::DeleteKey(key)); }

}  // namespace Game

#include "engine/PlayerPrefs.h"

#include <mutex>

#include "engine/DataPaths.h"
#include "engine/PreferenceStore.h"

namespace Engine {
namespace {

struct Shared {
    std::mutex mutex;
    PreferenceStore store;
    // A failed first-use open is not retried on every call (that would log on every
    // read); an explicit Open or Close starts over.
    bool lazyOpenFailed = false;
    // A set that did not reach the file, and whether the player was told (once per store).
    bool saveFailed = false;
    bool unsavedNoticeTaken = false;
};
Shared& State() {
    static Shared shared;
    return shared;
}

// Opens the store at path, or in memory with what the file holds; starts the notice over.
bool OpenLocked(Shared& s, const std::filesystem::path& path) {
    s.saveFailed = false;
    s.unsavedNoticeTaken = false;
    return s.store.Open(path) || s.store.OpenInMemory(path);
}

// Runs op on the store, opening the default store first when nobody opened one.
template <typename Op>
auto WithStore(Op op) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.store.IsOpen() && !s.lazyOpenFailed) {
        s.lazyOpenFailed = !OpenLocked(s, PlayerPrefs::DefaultPath());
    }
    return op(s.store);
}

// A set's result, remembered when it failed.
template <typename Op>
bool Save(Op op) {
    return WithStore([&](PreferenceStore& store) {
        const bool saved = op(store);
        if (!saved) State().saveFailed = true;
        return saved;
    });
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.lazyOpenFailed = false;
    return OpenLocked(s, path);
}

void PlayerPrefs::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.lazyOpenFailed = false;
    s.saveFailed = false;
    s.unsavedNoticeTaken = false;
    s.store.Close();
}

bool PlayerPrefs::IsSaving() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.store.IsSaving();
}

bool PlayerPrefs::TakeUnsavedNotice() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.unsavedNoticeTaken || (!s.saveFailed && (s.store.IsSaving() || !s.store.IsOpen()))) return false;
    s.unsavedNoticeTaken = true;
    return true;
}

bool PlayerPrefs::IsOpen() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.store.IsOpen();
}

std::filesystem::path PlayerPrefs::DefaultPath() { return DataPaths::UserDataDir() / "prefs.sqlite"; }

int PlayerPrefs::GetInt(std::string_view key, int def) {
    return WithStore([&](PreferenceStore& store) { return store.GetInt(key, def); });
}

float PlayerPrefs::GetFloat(std::string_view key, float def) {
    return WithStore([&](PreferenceStore& store) { return store.GetFloat(key, def); });
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) {
    return WithStore([&](PreferenceStore& store) { return store.GetString(key, def); });
}

bool PlayerPrefs::SetInt(std::string_view key, int value) {
    return Save([&](PreferenceStore& store) { return store.SetInt(key, value); });
}

bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    return Save([&](PreferenceStore& store) { return store.SetFloat(key, value); });
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return Save([&](PreferenceStore& store) { return store.SetString(key, value); });
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return WithStore([&](PreferenceStore& store) { return store.HasKey(key); });
}

bool PlayerPrefs::DeleteKey(std::string_view key) {
    return Save([&](PreferenceStore& store) { return store.DeleteKey(key); });
}

bool PlayerPrefs::DeleteAll() {
    return Save([&](PreferenceStore& store) { return store.DeleteAll(); });
}

}  // namespace Engine

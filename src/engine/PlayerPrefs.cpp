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
};
Shared& State() {
    static Shared shared;
    return shared;
}

// Runs op on the store, opening the default store first when nobody opened one.
template <typename Op>
auto WithStore(Op op) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.store.IsOpen() && !s.lazyOpenFailed) {
        s.lazyOpenFailed = !s.store.Open(PlayerPrefs::DefaultPath());
    }
    return op(s.store);
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.lazyOpenFailed = false;
    return s.store.Open(path);
}

void PlayerPrefs::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.lazyOpenFailed = false;
    s.store.Close();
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
    return WithStore([&](PreferenceStore& store) { return store.SetInt(key, value); });
}

bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    return WithStore([&](PreferenceStore& store) { return store.SetFloat(key, value); });
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return WithStore([&](PreferenceStore& store) { return store.SetString(key, value); });
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return WithStore([&](PreferenceStore& store) { return store.HasKey(key); });
}

bool PlayerPrefs::DeleteKey(std::string_view key) {
    return WithStore([&](PreferenceStore& store) { return store.DeleteKey(key); });
}

bool PlayerPrefs::DeleteAll() {
    return WithStore([&](PreferenceStore& store) { return store.DeleteAll(); });
}

}  // namespace Engine

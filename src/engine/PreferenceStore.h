// The key-value preference store: typed values (int, float, string) under string keys,
// kept in one SQLite file. Every set is its own committed transaction, so what a setter
// reported as saved survives a killed process and a power cut.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class PreferenceStore {
public:
    PreferenceStore() = default;
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens (or creates) the store at path, creating missing folders. A file that is not
    // a usable store (not a database, corrupt) is moved aside as
    // "<name>.corrupt-<timestamp>" and a fresh store is started. False when the store
    // cannot be opened at all (the reason is logged); the store then stays closed.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const;
    std::filesystem::path Path() const;

    // The stored value, or def when the key is absent, holds another type, or the store
    // cannot be read (logged).
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;

    // True once the value is committed; false (logged) when it could not be saved.
    // A set replaces the key's previous value and type.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    // True when the key is gone afterwards (also when it never existed).
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

private:
    enum class ValueType : int { Int = 0, Float = 1, String = 2 };
    enum class OpenResult { Ok, Unusable, Failed };

    OpenResult TryOpen(std::string& problem);
    // Renames the file (and its log) to "<name>.corrupt-<timestamp>"; target gets the new name.
    bool MoveAside(std::filesystem::path& target);
    void CloseLocked();
    int Exec(const char* sql);
    int QueryText(const char* sql, std::string& firstColumn);
    int Prepare(const char* sql, sqlite3_stmt** statement);
    // Runs the select for key; on a row, the statement stays positioned on it and
    // the caller resets it. Returns false when absent or unreadable.
    bool Find(std::string_view key, ValueType& type) const;
    // Binds key and type on the upsert (its value is already bound) and commits it.
    bool Commit(std::string_view key, ValueType type);
    bool CheckOpenForWrite(std::string_view key) const;
    void LogFailure(std::string_view what, int code) const;

    // Calls are serialised, so a worker thread can never interleave with the frame loop
    // on the cached statements.
    mutable std::mutex mutex;
    std::filesystem::path path;
    sqlite3* db = nullptr;
    sqlite3_stmt* selectStatement = nullptr;
    sqlite3_stmt* upsertStatement = nullptr;
    sqlite3_stmt* hasStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    sqlite3_stmt* deleteAllStatement = nullptr;
};

}  // namespace Engine

// The key-value preference store: typed values (int, float, string) under string keys,
// kept in one SQLite file. Every set is its own committed transaction, so what a setter
// reported as saved survives a killed process and a power cut. A store whose file cannot
// be written runs in memory for the run (IsSaving() is false), holding what the file had.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
    // a usable store (not a database, corrupt, empty) is moved aside as
    // "<name>.corrupt-<timestamp>" and a fresh store is started with every row of it that
    // still reads (how many were kept and lost is logged). A file that reads but cannot be
    // written opens in memory (logged). False when the store cannot be opened at all (the
    // reason is logged); the store then stays closed.
    bool Open(const std::filesystem::path& path);
    // A store in memory for this run, holding every row of the file at path that reads
    // (none when there is no such file). For a file or folder that cannot be written.
    bool OpenInMemory(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const;
    // True while sets reach the file; false when closed or running in memory.
    bool IsSaving() const;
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
    // The rows of a store file that still read, and what could not be read of it.
    struct Salvage {
        struct Row {
            std::string key;
            int type = 0;
            long long integer = 0;
            double real = 0.0;
            bool isNull = false;
            std::string text;
        };
        std::vector<Row> rows;
        int refused = 0;           // rows that read but hold no value of their type
        bool unreadable = false;   // not even the table could be read
        bool damaged = false;      // the scan met pages it could not read
        long long counted = -1;    // the rows the table says it holds, when it can count them
    };
    static Salvage ReadRows(const std::filesystem::path& file);

    OpenResult TryOpen(std::string& problem);
    // Opens db on the file at file (or in memory when empty) with our table and statements.
    OpenResult OpenDatabase(const std::filesystem::path& file, std::string& problem);
    // Replaces the unusable file with a fresh store holding what still reads of it; logs.
    bool ReplaceUnusable(const std::string& problem);
    bool OpenInMemoryLocked(const std::filesystem::path& source, const std::string& why);
    // Inserts the rows into db in one transaction.
    bool InsertRows(const Salvage& salvage, std::string& problem);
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
    bool inMemory = false;
    sqlite3_stmt* selectStatement = nullptr;
    sqlite3_stmt* upsertStatement = nullptr;
    sqlite3_stmt* hasStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    sqlite3_stmt* deleteAllStatement = nullptr;
};

}  // namespace Engine

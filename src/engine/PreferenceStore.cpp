#include "engine/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace Engine {
namespace {

constexpr int BusyTimeoutMs = 5000;

// One row per key; the type column keeps a value from being read back as another type.
constexpr const char* CreateTableSql =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
    " value"
    ") WITHOUT ROWID";
constexpr const char* SelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* UpsertSql =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* HasSql = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* DeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* DeleteAllSql = "DELETE FROM prefs";

int Primary(int code) { return code & 0xff; }

// A file SQLite cannot read as a database, or one whose pages are damaged.
bool IsUnusableFile(int code) {
    const int primary = Primary(code);
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Empty views may carry a null pointer, which SQLite would bind as NULL, not as "".
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text(statement, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

// Statements are cached; every use leaves them reset and unbound (the bound texts are
// only borrowed for the duration of the call).
struct StatementReset {
    sqlite3_stmt* statement;
    ~StatementReset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

std::string Quoted(std::string_view key) {
    std::string text = "\"";
    text += key;
    text += '"';
    return text;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

// Makes a directory's new entries durable (a freshly created folder or file survives a
// power cut only once its parent directory is synced).
void SyncDirectory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Creates the missing folders of dir and syncs the parent of each one created.
bool CreateFolders(const std::filesystem::path& dir, std::string& problem) {
    if (dir.empty()) return true;
    std::vector<std::filesystem::path> missing;
    std::error_code ec;
    for (auto p = dir; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        problem = "cannot create folder " + dir.string() + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        problem = dir.string() + " is not a folder";
        return false;
    }
    for (const auto& created : missing) SyncDirectory(created.parent_path().empty() ? "." : created.parent_path());
    return true;
}


// Where a salvaged store is built before it takes the store's name.
std::filesystem::path SalvagePath(const std::filesystem::path& store) { return WithSuffix(store, ".salvage"); }

void RemoveStoreFiles(const std::filesystem::path& file) {
    std::error_code ec;
    for (std::string_view suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(WithSuffix(file, suffix), ec);
}

// A file path as an SQLite URI (characters that mean something in a URI are escaped).
std::string FileUri(const std::filesystem::path& file, std::string_view query) {
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (c == '?' || c == '#' || c == '%' || c < 0x21 || c >= 0x7f) {
            static constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        } else {
            uri += static_cast<char>(c);
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

// A salvage cut short by a kill: the built store is complete once the damaged file went
// aside, so it takes the store's name; a half-built one is dropped (the damaged file is
// still in place and is salvaged again).
void FinishInterruptedSalvage(const std::filesystem::path& store) {
    const auto built = SalvagePath(store);
    std::error_code ec;
    if (!std::filesystem::exists(built, ec)) return;
    if (std::filesystem::exists(store, ec)) {
        RemoveStoreFiles(built);
        return;
    }
    // The damaged file's log belongs to it, never to the salvaged store.
    for (std::string_view suffix : {"-wal", "-shm", "-journal"}) std::filesystem::remove(WithSuffix(store, suffix), ec);
    std::filesystem::rename(built, store, ec);
    if (!ec && std::filesystem::exists(WithSuffix(built, "-wal"), ec)) {
        std::filesystem::rename(WithSuffix(built, "-wal"), WithSuffix(store, "-wal"), ec);
    }
    SyncDirectory(store.parent_path().empty() ? "." : store.parent_path());
    Log::Warning("Preference store " + store.string() + ": finished a salvage that was interrupted");
}

std::string Keys(long long n) { return std::to_string(n) + (n == 1 ? " key" : " keys"); }

}  // namespace

PreferenceStore::~PreferenceStore() { Close(); }

bool PreferenceStore::Open(const std::filesystem::path& storePath) {
    std::lock_guard lock(mutex);
    CloseLocked();
    path = storePath;
    inMemory = false;
    FinishInterruptedSalvage(path);

    std::string problem;
    OpenResult result = TryOpen(problem);
    if (result == OpenResult::Unusable) {
        CloseLocked();
        if (!ReplaceUnusable(problem)) {
            path.clear();
            return false;
        }
        problem.clear();
        result = TryOpen(problem);
    }
    if (result != OpenResult::Ok) {
        Log::Error("Preference store " + storePath.string() + " cannot be opened: " + problem);
        CloseLocked();
        path.clear();
        return false;
    }
    // SQLite opens a file it may not write read-only; every save would fail, so the run
    // goes on in memory with what the file holds.
    if (sqlite3_db_readonly(db, "main") == 1) {
        CloseLocked();
        return OpenInMemoryLocked(storePath, "the file cannot be written");
    }
    return true;
}

bool PreferenceStore::OpenInMemory(const std::filesystem::path& storePath) {
    std::lock_guard lock(mutex);
    CloseLocked();
    return OpenInMemoryLocked(storePath, "the file could not be opened for saving");
}

bool PreferenceStore::OpenInMemoryLocked(const std::filesystem::path& source, const std::string& why) {
    path = source;
    inMemory = true;
    const Salvage salvage = ReadRows(source);
    std::string problem;
    if (OpenDatabase({}, problem) != OpenResult::Ok || !InsertRows(salvage, problem)) {
        Log::Error("Preference store in memory cannot be made: " + problem);
        CloseLocked();
        path.clear();
        inMemory = false;
        return false;
    }
    Log::Error("Preference store " + source.string() + " cannot be saved (" + why +
               "); this run keeps its progress in memory only, starting from the " +
               Keys(static_cast<long long>(salvage.rows.size())) + " the file holds");
    return true;
}

PreferenceStore::OpenResult PreferenceStore::TryOpen(std::string& problem) {
    if (!CreateFolders(path.parent_path(), problem)) return OpenResult::Failed;

    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    if (existed && !std::filesystem::is_regular_file(path, ec)) {
        problem = "not a regular file";
        return OpenResult::Failed;
    }
    // SQLite takes an empty file for an empty store; for us it is a store that lost
    // everything (a truncated file), which must not pass in silence.
    if (existed && std::filesystem::file_size(path, ec) == 0 && !ec) {
        const auto log = WithSuffix(path, "-wal");
        const bool hasLog = std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) > 0 && !ec;
        if (!hasLog) {
            problem = "the file is empty";
            return OpenResult::Unusable;
        }
    }
    return OpenDatabase(path, problem);
}

PreferenceStore::OpenResult PreferenceStore::OpenDatabase(const std::filesystem::path& file, std::string& problem) {
    const bool memory = file.empty();
    int rc = sqlite3_open_v2(memory ? ":memory:" : file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
        problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return IsUnusableFile(rc) ? OpenResult::Unusable : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // Until the file is known to be sound, closing must not fold a log into it: a damaged
    // file is moved aside as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto fail = [&](int code) {
        problem = sqlite3_errmsg(db);
        return IsUnusableFile(code) ? OpenResult::Unusable : OpenResult::Failed;
    };

    if (!memory) {
        // A damaged file is caught here, before any write could mix old pages with new ones.
        std::string verdict;
        rc = QueryText("PRAGMA quick_check", verdict);
        if (rc != SQLITE_OK) return fail(rc);
        if (verdict != "ok") {
            problem = "integrity check: " + verdict;
            return OpenResult::Unusable;
        }

        // Durability: WAL journal with synchronous=FULL syncs the log on every commit, so a
        // committed set survives both a killed process and a power cut (NORMAL would only
        // survive the former). Readers never block the writer, and a crash mid-commit leaves
        // the previous state intact.
        std::string mode;
        rc = QueryText("PRAGMA journal_mode = WAL", mode);
        if (rc != SQLITE_OK) return fail(rc);
        if (mode != "wal") {
            // Still durable with FULL syncing, just slower; happens on file systems without
            // shared memory support.
            Log::Warning("Preference store " + file.string() + " runs in journal mode \"" + mode + "\" instead of WAL");
        }
        rc = Exec("PRAGMA synchronous = FULL");
        if (rc != SQLITE_OK) return fail(rc);
    }
    rc = Exec(CreateTableSql);
    if (rc != SQLITE_OK) return fail(rc);

    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {SelectSql, &selectStatement}, {UpsertSql, &upsertStatement},       {HasSql, &hasStatement},
        {DeleteSql, &deleteStatement}, {DeleteAllSql, &deleteAllStatement},
    };
    for (const auto& [sql, statement] : statements) {
        rc = Prepare(sql, statement);
        if (rc == SQLITE_OK) continue;
        problem = sqlite3_errmsg(db);
        // A table of another shape under our name: the file is not one of our stores.
        if (Primary(rc) == SQLITE_ERROR || IsUnusableFile(rc)) return OpenResult::Unusable;
        return OpenResult::Failed;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

PreferenceStore::Salvage PreferenceStore::ReadRows(const std::filesystem::path& file) {
    Salvage salvage;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return salvage;

    // Read only: the damaged file is kept as it was found. Its log is read too when it
    // can be; a folder that refuses even the log's index is read without the log.
    sqlite3* source = nullptr;
    sqlite3_stmt* forward = nullptr;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        if (sqlite3_open_v2(FileUri(file, query).c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
                SQLITE_OK &&
            sqlite3_prepare_v2(source, "SELECT key, type, value FROM prefs ORDER BY key", -1, &forward, nullptr) ==
                SQLITE_OK) {
            break;
        }
        sqlite3_finalize(forward);
        forward = nullptr;
        sqlite3_close(source);
        source = nullptr;
    }
    if (!forward) {
        salvage.unreadable = true;
        return salvage;
    }

    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(source, "SELECT count(*) FROM prefs", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
        salvage.counted = sqlite3_column_int64(count, 0);
    }
    sqlite3_finalize(count);

    // Only rows that hold a value of their type are ours.
    auto take = [&](sqlite3_stmt* row) {
        Salvage::Row r;
        const int valueType = sqlite3_column_type(row, 2);
        const bool typeOk = sqlite3_column_type(row, 1) == SQLITE_INTEGER;
        r.type = sqlite3_column_int(row, 1);
        bool ok = sqlite3_column_type(row, 0) == SQLITE_TEXT && typeOk;
        if (ok && r.type == static_cast<int>(ValueType::Int)) {
            ok = valueType == SQLITE_INTEGER;
            r.integer = sqlite3_column_int64(row, 2);
            ok = ok && r.integer >= std::numeric_limits<int>::min() && r.integer <= std::numeric_limits<int>::max();
        } else if (ok && r.type == static_cast<int>(ValueType::Float)) {
            ok = valueType == SQLITE_FLOAT || valueType == SQLITE_NULL;
            r.isNull = valueType == SQLITE_NULL;
            r.real = sqlite3_column_double(row, 2);
        } else if (ok && r.type == static_cast<int>(ValueType::String)) {
            ok = valueType == SQLITE_TEXT;
            const auto* text = static_cast<const char*>(sqlite3_column_blob(row, 2));
            r.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 2)));
        } else {
            ok = false;
        }
        if (!ok) {
            ++salvage.refused;
            return;
        }
        const auto* key = static_cast<const char*>(sqlite3_column_blob(row, 0));
        r.key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
        salvage.rows.push_back(std::move(r));
    };

    // Keys in order up to the first page that does not read, then from the last key
    // backwards to it: what lies on either side of one damaged page is kept.
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(forward)) == SQLITE_ROW) take(forward);
    sqlite3_finalize(forward);
    if (rc != SQLITE_DONE) {
        salvage.damaged = true;
        const std::string lastForward = salvage.rows.empty() ? std::string() : salvage.rows.back().key;
        const bool anyForward = !salvage.rows.empty();
        sqlite3_stmt* backward = nullptr;
        if (sqlite3_prepare_v2(source, "SELECT key, type, value FROM prefs ORDER BY key DESC", -1, &backward, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(backward) == SQLITE_ROW) {
                const auto* key = static_cast<const char*>(sqlite3_column_blob(backward, 0));
                const std::string text(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(backward, 0)));
                if (anyForward && text <= lastForward) break;
                take(backward);
            }
        }
        sqlite3_finalize(backward);
    }
    sqlite3_close(source);
    return salvage;
}

bool PreferenceStore::InsertRows(const Salvage& salvage, std::string& problem) {
    if (salvage.rows.empty()) return true;
    sqlite3_stmt* insert = nullptr;
    int rc = Exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1, &insert,
                                nullptr);
    }
    for (size_t i = 0; rc == SQLITE_OK && i < salvage.rows.size(); ++i) {
        const auto& row = salvage.rows[i];
        BindText(insert, 1, row.key);
        sqlite3_bind_int(insert, 2, row.type);
        switch (static_cast<ValueType>(row.type)) {
            case ValueType::Int: sqlite3_bind_int64(insert, 3, row.integer); break;
            case ValueType::Float:
                if (row.isNull) {
                    sqlite3_bind_null(insert, 3);
                } else {
                    sqlite3_bind_double(insert, 3, row.real);
                }
                break;
            case ValueType::String: BindText(insert, 3, row.text); break;
        }
        rc = sqlite3_step(insert);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    if (rc == SQLITE_OK) rc = Exec("COMMIT");
    if (rc == SQLITE_OK) return true;
    problem = sqlite3_errmsg(db);
    Exec("ROLLBACK");
    return false;
}

bool PreferenceStore::ReplaceUnusable(const std::string& problem) {
    const std::string name = path.string();
    const Salvage salvage = ReadRows(path);

    // The salvaged store is built beside the damaged file and takes its name by a rename
    // after the damaged one went aside: a kill at any moment leaves either the damaged
    // file in place (salvaged again on the next open) or a complete salvaged store.
    const auto built = SalvagePath(path);
    RemoveStoreFiles(built);
    std::string buildProblem;
    bool builtOk = false;
    if (!salvage.rows.empty()) {
        builtOk = OpenDatabase(built, buildProblem) == OpenResult::Ok && InsertRows(salvage, buildProblem);
        CloseLocked();
        if (!builtOk) RemoveStoreFiles(built);
    }

    std::filesystem::path movedTo;
    if (!MoveAside(movedTo)) {
        RemoveStoreFiles(built);
        Log::Error("Preference store " + name + " is unusable (" + problem + ") and could not be moved aside to " +
                   movedTo.string());
        return false;
    }
    std::error_code ec;
    if (builtOk) {
        std::filesystem::rename(built, path, ec);
        if (!ec && std::filesystem::exists(WithSuffix(built, "-wal"), ec)) {
            std::filesystem::rename(WithSuffix(built, "-wal"), WithSuffix(path, "-wal"), ec);
        }
        if (ec) builtOk = false;
        SyncDirectory(path.parent_path().empty() ? "." : path.parent_path());
    }

    // Counts only: the values are the player's.
    std::string outcome;
    const long long kept = builtOk ? static_cast<long long>(salvage.rows.size()) : 0;
    if (salvage.unreadable) {
        outcome = "nothing in it could be read";
    } else {
        outcome = "kept the " + Keys(kept) + " that still read";
        if (!builtOk && !salvage.rows.empty()) outcome += " (none could be copied: " + buildProblem + ")";
        const long long lost = salvage.counted >= 0 ? salvage.counted - kept : -1;
        if (lost > 0) {
            outcome += ", lost " + Keys(lost);
        } else if (salvage.damaged) {
            outcome += ", lost what stood on its damaged pages";
        } else if (salvage.refused > 0) {
            outcome += ", lost " + Keys(salvage.refused);
        }
    }
    Log::Error("Preference store " + name + " was corrupt or not a database (" + problem + "); moved it to " +
               movedTo.string() + " and started a fresh store: " + outcome);
    return true;
}

bool PreferenceStore::MoveAside(std::filesystem::path& target) {
    target = WithSuffix(path, ".corrupt-" + UtcStamp());
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n) {
        target = WithSuffix(path, ".corrupt-" + UtcStamp() + "-" + std::to_string(n));
    }
    std::filesystem::rename(path, target, ec);
    if (ec) {
        Log::Error("Preference store: renaming " + path.string() + " failed: " + ec.message());
        return false;
    }
    // The old log belongs to the old file: a fresh store must never replay it. Kept
    // beside the moved file under the name SQLite looks for, so both open together.
    for (std::string_view suffix : {"-wal", "-journal"}) {
        const auto companion = WithSuffix(path, suffix);
        if (!std::filesystem::exists(companion, ec)) continue;
        std::filesystem::rename(companion, WithSuffix(target, suffix), ec);
        if (ec) {
            std::filesystem::remove(companion, ec);
        }
    }
    std::filesystem::remove(WithSuffix(path, "-shm"), ec);  // derived index, rebuilt on open
    SyncDirectory(path.parent_path().empty() ? "." : path.parent_path());
    return true;
}

void PreferenceStore::Close() {
    std::lock_guard lock(mutex);
    CloseLocked();
    path.clear();
    inMemory = false;
}

void PreferenceStore::CloseLocked() {
    for (sqlite3_stmt** statement :
         {&selectStatement, &upsertStatement, &hasStatement, &deleteStatement, &deleteAllStatement}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db) {
        const int rc = sqlite3_close(db);
        if (rc != SQLITE_OK) Log::Error("Preference store " + path.string() + " did not close cleanly: " + sqlite3_errstr(rc));
        db = nullptr;
    }
}

bool PreferenceStore::IsOpen() const {
    std::lock_guard lock(mutex);
    return db != nullptr;
}

bool PreferenceStore::IsSaving() const {
    std::lock_guard lock(mutex);
    return db != nullptr && !inMemory;
}

std::filesystem::path PreferenceStore::Path() const {
    std::lock_guard lock(mutex);
    return path;
}

int PreferenceStore::Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int PreferenceStore::QueryText(const char* sql, std::string& firstColumn) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        firstColumn = text ? text : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc;
}

int PreferenceStore::Prepare(const char* sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
}

void PreferenceStore::LogFailure(std::string_view what, int code) const {
    std::string message = "Preference store ";
    message += path.string();
    message += ": ";
    message += what;
    message += ": ";
    message += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    message += " (code " + std::to_string(code) + ")";
    Log::Error(message);
}

bool PreferenceStore::Find(std::string_view key, ValueType& type) const {
    if (!db) {
        Log::Warning("Preference store is not open; key " + Quoted(key) + " reads as its default");
        return false;
    }
    BindText(selectStatement, 1, key);
    const int rc = sqlite3_step(selectStatement);
    if (rc == SQLITE_ROW) {
        type = static_cast<ValueType>(sqlite3_column_int(selectStatement, 0));
        return true;
    }
    if (rc != SQLITE_DONE) LogFailure("cannot read key " + Quoted(key), rc);
    sqlite3_reset(selectStatement);
    sqlite3_clear_bindings(selectStatement);
    return false;
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
    std::lock_guard lock(mutex);
    ValueType type{};
    if (!Find(key, type)) return def;
    StatementReset reset{selectStatement};
    return type == ValueType::Int ? sqlite3_column_int(selectStatement, 1) : def;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
    std::lock_guard lock(mutex);
    ValueType type{};
    if (!Find(key, type)) return def;
    StatementReset reset{selectStatement};
    if (type != ValueType::Float) return def;
    // SQLite keeps a NaN as NULL; a float row holding NULL was a NaN.
    if (sqlite3_column_type(selectStatement, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(selectStatement, 1));
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view def) const {
    std::lock_guard lock(mutex);
    ValueType type{};
    if (!Find(key, type)) return std::string(def);
    StatementReset reset{selectStatement};
    if (type != ValueType::String) return std::string(def);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(selectStatement, 1));
    const int size = sqlite3_column_bytes(selectStatement, 1);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

bool PreferenceStore::CheckOpenForWrite(std::string_view key) const {
    if (db) return true;
    Log::Error("Preference store is not open; key " + Quoted(key) + " was not saved");
    return false;
}

bool PreferenceStore::Commit(std::string_view key, ValueType type) {
    StatementReset reset{upsertStatement};
    BindText(upsertStatement, 1, key);
    sqlite3_bind_int(upsertStatement, 2, static_cast<int>(type));
    // Autocommit: the step returns once the transaction is durable on disk.
    const int rc = sqlite3_step(upsertStatement);
    if (rc == SQLITE_DONE) return true;
    LogFailure("cannot save key " + Quoted(key), rc);
    return false;
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex);
    if (!CheckOpenForWrite(key)) return false;
    sqlite3_bind_int(upsertStatement, 3, value);
    return Commit(key, ValueType::Int);
}

bool PreferenceStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex);
    if (!CheckOpenForWrite(key)) return false;
    // float -> double -> float is exact, so the value reads back bit for bit.
    sqlite3_bind_double(upsertStatement, 3, static_cast<double>(value));
    return Commit(key, ValueType::Float);
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex);
    if (!CheckOpenForWrite(key)) return false;
    BindText(upsertStatement, 3, value);
    return Commit(key, ValueType::String);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex);
    if (!db) return false;
    StatementReset reset{hasStatement};
    BindText(hasStatement, 1, key);
    const int rc = sqlite3_step(hasStatement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) LogFailure("cannot look up key " + Quoted(key), rc);
    return false;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex);
    if (!db) {
        Log::Error("Preference store is not open; key " + Quoted(key) + " was not deleted");
        return false;
    }
    StatementReset reset{deleteStatement};
    BindText(deleteStatement, 1, key);
    const int rc = sqlite3_step(deleteStatement);
    if (rc == SQLITE_DONE) return true;
    LogFailure("cannot delete key " + Quoted(key), rc);
    return false;
}

bool PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex);
    if (!db) {
        Log::Error("Preference store is not open; nothing was deleted");
        return false;
    }
    StatementReset reset{deleteAllStatement};
    const int rc = sqlite3_step(deleteAllStatement);
    if (rc == SQLITE_DONE) return true;
    LogFailure("cannot delete all keys", rc);
    return false;
}

}  // namespace Engine

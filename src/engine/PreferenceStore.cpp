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

}  // namespace

PreferenceStore::~PreferenceStore() { Close(); }

bool PreferenceStore::Open(const std::filesystem::path& storePath) {
    std::lock_guard lock(mutex);
    CloseLocked();
    path = storePath;

    std::string problem;
    OpenResult result = TryOpen(problem);
    if (result == OpenResult::Unusable) {
        CloseLocked();
        std::filesystem::path movedTo;
        if (!MoveAside(movedTo)) {
            Log::Error("Preference store " + storePath.string() + " is unusable (" + problem +
                       ") and could not be moved aside to " + movedTo.string());
            path.clear();
            return false;
        }
        Log::Error("Preference store " + storePath.string() + " was corrupt or not a database (" + problem +
                   "); moved it to " + movedTo.string() + " and started a fresh store");
        problem.clear();
        result = TryOpen(problem);
    }
    if (result != OpenResult::Ok) {
        Log::Error("Preference store " + storePath.string() + " cannot be opened: " + problem);
        CloseLocked();
        path.clear();
        return false;
    }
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

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
        Log::Warning("Preference store " + path.string() + " runs in journal mode \"" + mode + "\" instead of WAL");
    }
    rc = Exec("PRAGMA synchronous = FULL");
    if (rc != SQLITE_OK) return fail(rc);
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

/*
 * Exercises the key-value store on real SQLite files, from plain round trips to damaged,
 * unwritable and interrupted ones. A test usually writes through one store, closes it, changes the
 * file or its surroundings, then opens it again and compares values, log lines and the files left
 * in the folder. RawDatabase reads the file without going through the store, so a fault shared by
 * its setters and getters can't hide. Closing before touching the bytes matters, because recent
 * writes may still be in the "-wal" log. Tests that limit or kill the writer do so in a forked
 * child and learn its progress through a pipe.
 */
#include "engine/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <random>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/ErrorLines.h"
#include "support/ReadOnlyPlace.h"
#include "support/TempDir.h"

namespace {

using Engine::PreferenceStore;
namespace fs = std::filesystem;

// Collects log lines while alive and keeps them off stderr.
class LogCapture {
public:
    LogCapture() {
        Engine::Log::SetEchoToStderr(false);
        // The listener holds this, so the capture must stay where it was built until the
        // destructor removes the listener by its id. Warnings are dropped, which lets tests count
        // errors exactly.
        id = Engine::Log::AddListener([this](Engine::LogLevel level, const std::string& text) {
            if (level == Engine::LogLevel::Error) errors.push_back(text);
        });
    }
    ~LogCapture() {
        Engine::Log::RemoveListener(id);
        Engine::Log::SetEchoToStderr(true);
    }
    std::string AllErrors() const {
        std::string all;
        for (const auto& line : errors) all += line + "\n";
        return all;
    }
    std::vector<std::string> errors;

private:
    int id = 0;
};

// A file that can't be opened reads as an empty string, so a comparison with expected bytes fails
// without an exception.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

// The moved-aside store files themselves (their logs travel beside them with "-wal").
std::vector<fs::path> MovedStores(const fs::path& dir) {
    auto found = FilesStartingWith(dir, "prefs.sqlite.corrupt-");
    std::erase_if(found, [](const fs::path& p) { return p.string().ends_with("-wal") || p.string().ends_with("-journal"); });
    return found;
}

// Reads the store's file with SQLite directly, to see what really landed on disk.
class RawDatabase {
public:
    explicit RawDatabase(const fs::path& file) {
        // SQLITE_OPEN_CREATE is left out on purpose: a missing file becomes a test failure instead
        // of a new, empty database.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file;
        }
    }
    ~RawDatabase() { sqlite3_close(db); }
    std::string Text(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        // The marker stays when the statement can't be prepared or gives no row, so a failed query
        // can't pass for an empty value. A NULL in the first column reads as "".
        std::string result = "<error>";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            result = text ? text : "";
        }
        sqlite3_finalize(statement);
        return result;
    }
    // key -> stored value as text, byte for byte.
    std::map<std::string, std::string> Rows() const {
        std::map<std::string, std::string> rows;
        sqlite3_stmt* statement = nullptr;
        // The cast gives the stored bytes whatever the value's type, and the length comes from
        // sqlite3_column_bytes, so text with a zero byte inside arrives whole. SQLite returns a
        // null pointer for an empty blob, which is why the lambda puts "" in its place.
        sqlite3_prepare_v2(db, "SELECT key, CAST(value AS BLOB) FROM prefs", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto column = [&](int i) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, i)));
            };
            rows[column(0)] = column(1);
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db = nullptr;
};

// Runs body in a forked child that exits with body's result; returns the exit code, or
// minus the signal that ended the child.
int RunInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    // _exit leaves the child without running exit handlers or flushing stdio buffers copied from
    // the parent, which could print test output twice. Only the low eight bits of the result reach
    // the parent, so body should return 0 to 255.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Opens a new store in a folder of its own for each test. The order of the members matters: file
// is built from dir, and since members are destroyed in reverse, the store is gone before dir is.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.Open(file)); }

    TempDir dir{"prefs-store"};
    fs::path file = dir.path() / "prefs.sqlite";
    PreferenceStore store;
};

TEST_F(PreferenceStoreTest, IntsRoundTrip) {
    for (int value : {0, 1, -1, 100, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(store.SetInt("int", value));
        // The default 12345 is not among the values, so a read that fell back to it would show.
        EXPECT_EQ(store.GetInt("int", 12345), value);
    }
}

TEST_F(PreferenceStoreTest, FloatsRoundTripBitForBit) {
    const float values[] = {0.0f,
                            -0.0f,
                            0.1f,
                            -3.5f,
                            1.0f / 3.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(store.SetFloat("float", value));
        // Comparing bits tells -0.0f from 0.0f, which == treats as equal. NaN is tested apart with
        // isnan, since only its being NaN is asked for, not its exact bits.
        EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("float", 42.0f)), std::bit_cast<uint32_t>(value));
    }
    ASSERT_TRUE(store.SetFloat("float", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(store.GetFloat("float", 42.0f)));
}

TEST_F(PreferenceStoreTest, StringsRoundTrip) {
    // The length 10 is given for the text with a zero byte because the constructor from a plain
    // literal would stop at "nul".
    const std::string values[] = {"",
                                  "hello",
                                  "two\nlines\ttab",
                                  "Blüte 花 🌷",
                                  std::string("nul\0inside", 10),
                                  std::string(100000, 'x')};
    for (const auto& value : values) {
        SCOPED_TRACE(value.substr(0, 20));
        ASSERT_TRUE(store.SetString("string", value));
        EXPECT_EQ(store.GetString("string", "default"), value);
    }
}

TEST_F(PreferenceStoreTest, AbsentKeysGiveTheDefault) {
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(store.HasKey("missing"));
    // The empty key is a key like any other.
    EXPECT_FALSE(store.HasKey(""));
    ASSERT_TRUE(store.SetInt("", 5));
    EXPECT_EQ(store.GetInt("", 0), 5);
}

TEST_F(PreferenceStoreTest, AnotherTypeReadsAsTheDefault) {
    ASSERT_TRUE(store.SetInt("i", 3));
    ASSERT_TRUE(store.SetFloat("f", 1.5f));
    ASSERT_TRUE(store.SetString("s", "12"));

    // Each row lists what the three getters return for one key, where -1, -1.0f and "dflt" are the
    // defaults passed in. No getter converts: the string "12" is not read as an int, nor the int 3
    // as a float.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    } cases[] = {
        {"i", 3, -1.0f, "dflt"},
        {"f", -1, 1.5f, "dflt"},
        {"s", -1, -1.0f, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(store.HasKey(c.key));
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(store.GetString(c.key, "dflt"), c.asString);
    }
}

TEST_F(PreferenceStoreTest, SetReplacesValueAndType) {
    ASSERT_TRUE(store.SetInt("k", 3));
    ASSERT_TRUE(store.SetString("k", "text"));
    // A key has one value and one type at a time. Once the string is stored the old 3 is gone, so
    // GetInt gives its default.
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetString("k", ""), "text");
    ASSERT_TRUE(store.SetInt("k", 4));
    EXPECT_EQ(store.GetInt("k", -1), 4);
    EXPECT_EQ(store.GetString("k", "dflt"), "dflt");
}

TEST_F(PreferenceStoreTest, DeleteRemovesKeys) {
    ASSERT_TRUE(store.SetInt("a", 1));
    ASSERT_TRUE(store.SetString("b", "2"));
    ASSERT_TRUE(store.SetFloat("c", 3.0f));

    EXPECT_TRUE(store.DeleteKey("a"));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", -1), -1);
    EXPECT_TRUE(store.HasKey("b"));
    // Deleting a key that isn't there counts as success: the result tells whether the store could
    // do it, not whether a row went away.
    EXPECT_TRUE(store.DeleteKey("never-there"));

    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    ASSERT_TRUE(store.SetInt("a", 9));  // still usable afterwards
    EXPECT_EQ(store.GetInt("a", -1), 9);
}

TEST_F(PreferenceStoreTest, ReopenKeepsValues) {
    ASSERT_TRUE(store.SetInt("gold", 250));
    ASSERT_TRUE(store.SetFloat("volume", 0.75f));
    ASSERT_TRUE(store.SetString("install", "638000000000000000"));
    ASSERT_TRUE(store.DeleteKey("gold") && store.SetInt("gold", 260));
    store.Close();
    EXPECT_FALSE(store.IsOpen());

    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(reopened.GetInt("gold", 0), 260);
    EXPECT_EQ(reopened.GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(reopened.GetString("install", ""), "638000000000000000");
    // WAL mode is recorded in the database file itself, so a second connection that never asked
    // for it still reports "wal".
    EXPECT_EQ(RawDatabase(file).Text("PRAGMA journal_mode"), "wal");
}

TEST_F(PreferenceStoreTest, OpenCreatesMissingFolders) {
    const auto nested = dir.path() / "a" / "b" / "c" / "prefs.sqlite";
    PreferenceStore other;
    ASSERT_TRUE(other.Open(nested));
    EXPECT_TRUE(other.SetInt("x", 1));
    EXPECT_TRUE(fs::is_regular_file(nested));
    EXPECT_EQ(other.Path(), nested);
}

TEST_F(PreferenceStoreTest, KeysAndValuesAreStoredLiterally) {
    const std::vector<std::string> texts = {
        "'; DROP TABLE prefs; --",
        "Robert'); DELETE FROM prefs WHERE ('1'='1",
        "\"double\" and 'single' quotes",
        "%_ wildcards %",
        "?1 :key @v $x",
        "back\\slash",
        std::string("nul\0byte", 9),
        "x' OR '1'='1",
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each text serves once as a key and once as the value of the text before it, with the
        // last key taking the first text. Both bound positions thus meet every awkward string, and
        // a mix-up of key and value would show.
        ASSERT_TRUE(store.SetString(texts[i], texts[(i + 1) % texts.size()]));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(store.HasKey(texts[i]));
        EXPECT_EQ(store.GetString(texts[i], "?"), texts[(i + 1) % texts.size()]);
    }
    // Exactly these rows, byte for byte: nothing was run, nothing matched by pattern.
    std::map<std::string, std::string> expected;
    for (size_t i = 0; i < texts.size(); ++i) expected[texts[i]] = texts[(i + 1) % texts.size()];
    EXPECT_EQ(RawDatabase(file).Rows(), expected);

    EXPECT_TRUE(store.DeleteKey("%_ wildcards %"));
    EXPECT_TRUE(store.DeleteKey("x' OR '1'='1"));
    // A pattern match on "%_ wildcards %" or a condition that is always true could remove other
    // rows as well. Exactly two of the eight may go, leaving six.
    EXPECT_EQ(RawDatabase(file).Rows().size(), texts.size() - 2);
}

// Makes a store with a few keys, closes it (so its pages are in the main file) and
// damages its second page, where the key table lives.
std::string DamagedStoreBytes(const fs::path& scratch) {
    {
        PreferenceStore source;
        source.Open(scratch);
        for (int i = 0; i < 50; ++i) source.SetString("key" + std::to_string(i), std::string(40, 'v'));
    }
    std::string bytes = ReadAll(scratch);
    // Page 1 with the SQLite header stays intact, so the file still looks like a database and the
    // damage shows only when the second page is read. The byte 0x5a is not a valid b-tree page
    // type, so nothing on that page can be used.
    if (bytes.size() >= 8192) std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\x5a');
    return bytes;
}

TEST_F(PreferenceStoreTest, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
    store.Close();
    std::string randomBytes(8192, '\0');
    // The bytes are computed from the index, so they look irregular but are the same in each run.
    for (size_t i = 0; i < randomBytes.size(); ++i) randomBytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text file", "this is not a database, just the player's notes\n"},
        {"random bytes", randomBytes},
        {"store with a damaged page", DamagedStoreBytes(dir.path() / "scratch.sqlite")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir("prefs-corrupt");
        const auto path = caseDir.path() / "prefs.sqlite";
        WriteAll(path, c.bytes);
        {
            LogCapture log;
            TestSupport::ExpectedErrors moved{"was corrupt or not a database"};
            PreferenceStore damaged;
            ASSERT_TRUE(damaged.Open(path));
            // One error is the whole report for a damaged file, however many steps the recovery
            // takes. It has to name the path so the player's file can be found.
            ASSERT_EQ(log.errors.size(), 1u) << log.AllErrors();
            EXPECT_NE(log.errors[0].find("corrupt"), std::string::npos) << log.errors[0];
            EXPECT_NE(log.errors[0].find(path.string()), std::string::npos) << log.errors[0];
            EXPECT_FALSE(damaged.HasKey("key1"));
            EXPECT_TRUE(damaged.SetInt("fresh", 1));
        }
        const auto moved = MovedStores(caseDir.path());
        ASSERT_EQ(moved.size(), 1u);
        // The moved file must equal the bytes written above, which shows that opening it changed
        // nothing before it went aside.
        EXPECT_EQ(ReadAll(moved[0]), c.bytes);

        LogCapture log;
        PreferenceStore reopened;
        ASSERT_TRUE(reopened.Open(path));
        // The second open finds the fresh store, so it must be silent and must not move a file
        // again: the count of moved files stays at one.
        EXPECT_TRUE(log.errors.empty()) << log.AllErrors();
        EXPECT_EQ(reopened.GetInt("fresh", 0), 1);
        EXPECT_EQ(MovedStores(caseDir.path()).size(), 1u);
    }
}

TEST_F(PreferenceStoreTest, LogOfAnUnusableFileMovesWithIt) {
    store.Close();
    WriteAll(file, "not a database at all");
    // SQLite finds a log by the database's name plus "-wal". Left behind, this one would sit
    // beside the fresh store under the name of that store's own log.
    WriteAll(fs::path(file.string() + "-wal"), "old log of the old file");
    LogCapture log;
    TestSupport::ExpectErrorLines("was corrupt or not a database", 1);
    ASSERT_TRUE(store.Open(file));
    const auto moved = MovedStores(dir.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadAll(moved[0]), "not a database at all");
    EXPECT_EQ(ReadAll(moved[0].string() + "-wal"), "old log of the old file");
    EXPECT_TRUE(store.SetInt("fresh", 1));
}

TEST_F(PreferenceStoreTest, ForeignTableUnderOurNameIsMovedAside) {
    store.Close();
    // SetUp has already created a proper store here, and CREATE TABLE prefs would fail on its
    // existing table.
    fs::remove(file);
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // This is a sound SQLite file, but its prefs table lacks the key and value columns. The
        // store has to look at the table's shape and not just at whether the file opens.
        sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, score INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    LogCapture log;
    TestSupport::ExpectErrorLines("was corrupt or not a database", 1);
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(log.errors.size(), 1u) << log.AllErrors();
    EXPECT_EQ(MovedStores(dir.path()).size(), 1u);
    EXPECT_TRUE(store.SetInt("fresh", 1));
    EXPECT_EQ(store.GetInt("fresh", 0), 1);
}

TEST_F(PreferenceStoreTest, StoreThatCannotOpenFailsCleanly) {
    store.Close();
    WriteAll(dir.path() / "plain-file", "x");
    fs::create_directories(dir.path() / "a-folder");
    const fs::path paths[] = {
        dir.path() / "plain-file" / "prefs.sqlite",  // parent is a file
        dir.path() / "a-folder",                     // the store path is a folder
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        LogCapture log;
        // The guard covers both kinds of error in this scope: the refused open, then the setters
        // called on a store that isn't open. The getters below give their defaults.
        TestSupport::ExpectedErrors refused{"cannot be opened",
                                            "Preference store is not open; key \"k\" was not saved"};
        PreferenceStore broken;
        EXPECT_FALSE(broken.Open(path));
        EXPECT_FALSE(broken.IsOpen());
        ASSERT_FALSE(log.errors.empty());
        EXPECT_NE(log.errors[0].find("cannot be opened"), std::string::npos) << log.errors[0];
        EXPECT_FALSE(broken.SetInt("k", 1));
        EXPECT_FALSE(broken.SetString("k", "v"));
        EXPECT_EQ(broken.GetInt("k", 4), 4);
        EXPECT_FALSE(broken.HasKey("k"));
        EXPECT_TRUE(fs::is_directory(dir.path() / "a-folder"));  // nothing moved aside
    }
    EXPECT_TRUE(FilesStartingWith(dir.path(), "a-folder.corrupt-").empty());
}

// A full disk: the process may not grow any file past a limit, so SQLite's writes fail.
// The setter must say so, the failed value must not appear, and older values stay.
TEST_F(PreferenceStoreTest, SetterReportsAFailedWrite) {
    ASSERT_TRUE(store.SetString("before", "kept"));
    // An SQLite connection must not be carried across a fork, so the parent closes its store and
    // the child opens one of its own.
    store.Close();

    int reportPipe[2];
    ASSERT_EQ(::pipe(reportPipe), 0);
    // A failed assertion in the child would not reach the parent's test result, so each check
    // there has its own exit code: 10 and 11 for the setup, 12 to 15 for what follows the failed
    // write, 16 if no write failed.
    const int code = RunInChild([&] {
        ::close(reportPipe[0]);
        ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with an error instead of killing us
        LogCapture log;
        PreferenceStore child;
        if (!child.Open(file)) return 10;
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // A hundred values of 64 KiB come to 6400 KiB, far more than files of at most 256 KiB each
        // can take, so the loop must reach a failing write. Only the soft limit is lowered.
        limit.rlim_cur = 256 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        const std::string big(64 * 1024, 'g');
        for (int i = 0; i < 100; ++i) {
            if (child.SetString("big" + std::to_string(i), big)) continue;
            // The failed write has to be logged under its key. After that the key must be absent,
            // not half written, and the older value must still read on the same connection.
            if (log.errors.empty() || log.errors.back().find("cannot save key \"big") == std::string::npos) return 12;
            if (child.HasKey("big" + std::to_string(i))) return 13;
            if (child.GetString("before", "") != "kept") return 14;
            if (::write(reportPipe[1], &i, sizeof i) != sizeof i) return 15;
            return 0;  // ends without closing, like a crash right after the failure
        }
        return 16;  // every write claimed success past the limit
    });
    ::close(reportPipe[1]);
    int failedAt = -1;
    // The parent has closed its own write end, so a child that left early gives end of file here
    // instead of a read that waits forever. The one int fits in the pipe's buffer, so the child
    // could write it and exit before anyone read.
    ASSERT_EQ(::read(reportPipe[0], &failedAt, sizeof failedAt), static_cast<ssize_t>(sizeof failedAt));
    ::close(reportPipe[0]);
    ASSERT_EQ(code, 0);

    LogCapture log;
    PreferenceStore after;
    ASSERT_TRUE(after.Open(file));
    EXPECT_TRUE(log.errors.empty()) << log.AllErrors();
    EXPECT_EQ(after.GetString("before", ""), "kept");
    // All values before failedAt were reported as saved, so each must be there at its full 65536
    // bytes, while the one that failed must not be.
    for (int i = 0; i < failedAt; ++i) EXPECT_EQ(after.GetString("big" + std::to_string(i), "").size(), 64u * 1024);
    EXPECT_FALSE(after.HasKey("big" + std::to_string(failedAt)));
}

// The promise of the store: a value reported as saved is there after the process is
// killed at an arbitrary moment. A child writes "k<i>" = i and reports each committed
// i; it is killed mid-stream; every reported value must be in the reopened store.
TEST(PreferenceStoreDurability, CommittedValuesSurviveSigkill) {
    TempDir dir("prefs-kill");
    const auto file = dir.path() / "prefs.sqlite";
    int next = 0;
    // Several rounds, so the kill lands at different points of a commit.
    for (int killAfter : {40, 150, 333}) {
        SCOPED_TRACE(killAfter);
        int reportPipe[2];
        ASSERT_EQ(::pipe(reportPipe), 0);
        // Numbers go on from round to round in the same file, so later kills also put the values
        // of earlier rounds at risk.
        const int start = next;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(reportPipe[0]);
            Engine::Log::SetEchoToStderr(false);
            PreferenceStore child;
            if (!child.Open(file)) ::_exit(10);
            for (int i = start;; ++i) {
                // The number goes into the pipe only after SetInt has returned true. Swapping the
                // two would let the parent expect a value that was never committed.
                if (!child.SetInt("k" + std::to_string(i), i)) ::_exit(11);
                if (::write(reportPipe[1], &i, sizeof i) != sizeof i) ::_exit(12);
            }
        }
        ::close(reportPipe[1]);
        std::vector<int> reported;
        int value = 0;
        // The loop also ends when the child dies early, because read then returns 0. The
        // assertions after waitpid tell that case from the intended kill.
        while (static_cast<int>(reported.size()) < killAfter &&
               ::read(reportPipe[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            reported.push_back(value);
        }
        ::kill(pid, SIGKILL);
        // Whatever was reported before the kill was committed too.
        while (::read(reportPipe[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            reported.push_back(value);
        }
        ::close(reportPipe[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
        ASSERT_GE(static_cast<int>(reported.size()), killAfter);

        LogCapture log;
        PreferenceStore reopened;
        ASSERT_TRUE(reopened.Open(file));
        EXPECT_TRUE(log.errors.empty()) << log.AllErrors();
        EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite.corrupt-").empty());
        int missing = 0;
        for (size_t n = 0; n < reported.size(); ++n) {
            // Reports must come without gaps from start on: with start 41, the third one is 43. A
            // gap would mean the pipe was misread, not that the store lost a value.
            ASSERT_EQ(reported[n], start + static_cast<int>(n));
            const int stored = reopened.GetInt("k" + std::to_string(reported[n]), -1);
            if (stored != reported[n]) ++missing;
        }
        EXPECT_EQ(missing, 0) << "of " << reported.size() << " reported values";
        for (int i = 0; i < start; ++i) ASSERT_EQ(reopened.GetInt("k" + std::to_string(i), -1), i);
        reopened.Close();
        EXPECT_EQ(RawDatabase(file).Text("PRAGMA integrity_check"), "ok");
        // The child may have committed one more value than it could report. The next round starts
        // at that number and writes the same value again, so nothing conflicts.
        next = reported.back() + 1;
    }
}

// ---- A damaged store keeps what still reads ----

constexpr size_t PageSize = 4096;

// The player's progress among many other keys; "zz" keys sort after the progress keys.
const std::map<std::string, int> Progress = {
    {"Player_Gold_", 86420975}, {"MaxUnLockLevel_", 17}, {"LevelCrownCount_1_", 3}, {"LevelCrownCount_2_", 2}};

// Four digits with leading zeros make the keys sort in number order, and filler 40 becomes
// "zz-filler-0040". Numbers below 1000 all begin with "zz-filler-0", which DamageFillerPage
// searches for.
std::string FillerKey(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "zz-filler-%04d", i);
    return name;
}

// A closed store holding the progress and `fillers` filler keys, of which those from
// `deleteFrom` on were deleted again (their pages are on the free list).
void WriteProgressStore(const fs::path& file, int fillers, int deleteFrom) {
    // Google Test's ASSERT macros need a function returning void, and a failure here ends only
    // this helper, not the calling test. The store closes as source goes out of scope, so the
    // caller can read the file at once.
    PreferenceStore source;
    ASSERT_TRUE(source.Open(file));
    for (const auto& [key, value] : Progress) ASSERT_TRUE(source.SetInt(key, value));
    for (int i = 0; i < fillers; ++i) ASSERT_TRUE(source.SetString(FillerKey(i), std::string(200, 'f')));
    for (int i = deleteFrom; i < fillers; ++i) ASSERT_TRUE(source.DeleteKey(FillerKey(i)));
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    // Going through uint8_t first keeps a byte of 0x80 or more from being sign-extended over the
    // higher ones. The bytes 00 00 01 02 give 258. The caller must make sure that four bytes
    // follow at.
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

void Scribble(std::string& bytes, size_t at, size_t count, uint32_t seed) {
    // A fixed seed gives the same damage in each run, and the loop stops at the end of the file if
    // count reaches past it.
    std::mt19937 random(seed);
    for (size_t i = 0; i < count && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<char>(random());
}

// 400 random bytes into the first page of the free list: no row lives there.
std::string DamageUnusedPage(std::string bytes) {
    const uint32_t trunk = BigEndian32(bytes, 32);  // the header's first free-list trunk page
    // Zero means the free list is empty, and page 1 is the header, so neither can be damaged here.
    // The empty result makes the test stop with "no page to damage". Pages count from 1, so trunk
    // 5 begins at byte 16384.
    if (trunk < 2) return {};
    Scribble(bytes, (trunk - 1) * PageSize, 400, 7);
    return bytes;
}

// Overwrites a leaf page of the key table holding only filler keys.
std::string DamageFillerPage(std::string bytes) {
    // Here page counts from 0, so starting at 1 skips the first page with the file header.
    // Overwriting that would make the whole file unreadable instead of a part of it.
    for (size_t page = 1; page * PageSize < bytes.size(); ++page) {
        const std::string_view content(bytes.data() + page * PageSize, PageSize);
        const bool leaf = static_cast<uint8_t>(content[0]) == 0x0a;  // index b-tree leaf (WITHOUT ROWID)
        const bool progressHere = std::any_of(Progress.begin(), Progress.end(), [&](const auto& entry) {
            return content.find(entry.first) != std::string_view::npos;
        });
        // All three conditions are needed: the page holds rows, none of the progress keys is on
        // it, and it has fillers to lose. The whole page is then overwritten, its type byte
        // included, so its rows can't be read.
        if (leaf && !progressHere && content.find("zz-filler-0") != std::string_view::npos) {
            Scribble(bytes, page * PageSize, PageSize, 11);
            return bytes;
        }
    }
    return {};
}

TEST_F(PreferenceStoreTest, DamagedStoreKeepsTheProgressThatStillReads) {
    store.Close();
    // deleteFrom is also the number of fillers left. The first case deletes fillers 40 to 399 to
    // get unused pages and so must lose nothing, while the second deletes none and loses what was
    // on one page.
    const struct Case {
        const char* name;
        int fillers, deleteFrom;
        std::string (*damage)(std::string);
        bool allFillersKept;
    } cases[] = {
        {"400 random bytes in an unused page", 400, 40, DamageUnusedPage, true},
        {"a damaged page of the key table", 400, 400, DamageFillerPage, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir("prefs-salvage");
        const auto path = caseDir.path() / "prefs.sqlite";
        WriteProgressStore(path, c.fillers, c.deleteFrom);
        const std::string damaged = c.damage(ReadAll(path));
        ASSERT_FALSE(damaged.empty()) << "no page to damage";
        WriteAll(path, damaged);

        LogCapture log;
        PreferenceStore salvaged;
        {
            // The guard covers just the open, so an error logged later in this case would fail the
            // test as undeclared.
            TestSupport::ExpectedErrors moved{"was corrupt or not a database"};
            ASSERT_TRUE(salvaged.Open(path));
        }
        ASSERT_EQ(log.errors.size(), 1u) << log.AllErrors();
        const std::string& line = log.errors[0];
        EXPECT_NE(line.find("kept the "), std::string::npos) << line;
        // Counts only: no value of the player's reaches the log.
        EXPECT_EQ(line.find("86420975"), std::string::npos) << line;  // eight digits: no time in a file name matches by chance
        EXPECT_EQ(line.find("ffff"), std::string::npos) << line;

        EXPECT_TRUE(salvaged.IsSaving());
        for (const auto& [key, value] : Progress) EXPECT_EQ(salvaged.GetInt(key, -1), value) << key;
        int fillersKept = 0;
        for (int i = 0; i < c.deleteFrom; ++i) {
            const std::string value = salvaged.GetString(FillerKey(i), "");
            // No filler was stored empty, so an empty result means that the key was lost. Those
            // that remain must be whole, since a salvaged value may be missing but not altered.
            if (value.empty()) continue;
            EXPECT_EQ(value, std::string(200, 'f'));
            ++fillersKept;
        }
        if (c.allFillersKept) {
            EXPECT_EQ(fillersKept, c.deleteFrom);
            // In the first case this asks for "kept the 44 keys": 40 fillers and the 4 progress
            // keys.
            EXPECT_NE(line.find("kept the " + std::to_string(c.deleteFrom + Progress.size()) + " keys"), std::string::npos)
                << line;
        } else {
            // The 400 values alone take 80000 bytes, about 20 pages, so one ruined page costs some
            // of them but can't cost all.
            EXPECT_GT(fillersKept, 0);
            EXPECT_LT(fillersKept, c.deleteFrom);
            EXPECT_NE(line.find("lost"), std::string::npos) << line;
        }

        // The damaged file stays beside the store as it was found; the store is sound.
        const auto moved = MovedStores(caseDir.path());
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(ReadAll(moved[0]), damaged);
        EXPECT_FALSE(fs::exists(caseDir.path() / "prefs.sqlite.salvage"));
        // Writing, checking integrity and reopening show that the salvaged file is a working store
        // and not just readable once. The error count at the end is still one, so the reopening
        // reported nothing.
        ASSERT_TRUE(salvaged.SetInt("Player_Gold_", 1300));
        salvaged.Close();
        EXPECT_EQ(RawDatabase(path).Text("PRAGMA integrity_check"), "ok");
        PreferenceStore reopened;
        ASSERT_TRUE(reopened.Open(path));
        EXPECT_EQ(reopened.GetInt("Player_Gold_", -1), 1300);
        EXPECT_EQ(reopened.GetInt("MaxUnLockLevel_", -1), 17);
        EXPECT_EQ(log.errors.size(), 1u) << log.AllErrors();
    }
}

TEST_F(PreferenceStoreTest, FileTruncatedToZeroBytesIsLoggedAndMovedAside) {
    ASSERT_TRUE(store.SetInt("Player_Gold_", 50));
    store.Close();
    fs::resize_file(file, 0);
    // A log left from the old store must not take part in this open. remove only returns false if
    // the file is already gone.
    fs::remove(file.string() + "-wal");

    LogCapture log;
    // SQLite takes a file of zero bytes for a new, empty database and reports no error. Without a
    // check of its own the store would start empty and the lost progress would go unnoticed.
    TestSupport::ExpectErrorLines("was corrupt or not a database (the file is empty)", 1);
    ASSERT_TRUE(store.Open(file));
    ASSERT_EQ(log.errors.size(), 1u) << log.AllErrors();
    EXPECT_NE(log.errors[0].find("nothing in it could be read"), std::string::npos) << log.errors[0];
    const auto moved = MovedStores(dir.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(fs::file_size(moved[0]), 0u);
    EXPECT_TRUE(store.SetInt("fresh", 1));
}

// A kill after the damaged file went aside and before the salvaged store took its name:
// the next open finishes the move instead of starting empty.
TEST_F(PreferenceStoreTest, InterruptedSalvageIsFinishedOnTheNextOpen) {
    ASSERT_TRUE(store.SetInt("Player_Gold_", 75));
    store.Close();
    // This leaves what such a kill would leave: a complete store under the ".salvage" name and
    // nothing under the real one. Creating a new store at once would hide the 75 gold.
    fs::rename(file, file.string() + ".salvage");
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("Player_Gold_", -1), 75);
    EXPECT_FALSE(fs::exists(file.string() + ".salvage"));
}

// ---- A store that cannot be written runs in memory ----

TEST_F(PreferenceStoreTest, ReadOnlyFileRunsInMemoryWithItsProgress) {
    ASSERT_TRUE(store.SetInt("Player_Gold_", 900));
    ASSERT_TRUE(store.SetString("Player_IsHave_3", "1"));
    store.Close();
    // The bytes are taken before the file is made read-only, so the last check can show that the
    // run in memory never changed it.
    const std::string before = ReadAll(file);
    TestSupport::ReadOnlyPlace readOnly(file);
    if (!readOnly.Made()) GTEST_SKIP() << "no way to make a read-only file here: " << readOnly.Why();

    LogCapture log;
    {
        TestSupport::ExpectedErrors memory{"cannot be saved (the file cannot be written)"};
        ASSERT_TRUE(store.Open(file));
    }
    ASSERT_EQ(log.errors.size(), 1u) << log.AllErrors();
    // The memory store starts as a copy of the file, and the message counts the two keys set
    // above.
    EXPECT_NE(log.errors[0].find("starting from the 2 keys the file holds"), std::string::npos) << log.errors[0];
    EXPECT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.IsSaving());
    EXPECT_EQ(store.GetInt("Player_Gold_", -1), 900);
    EXPECT_EQ(store.GetString("Player_IsHave_3", ""), "1");
    // Saves go on for the run, without an error each time.
    EXPECT_TRUE(store.SetInt("Player_Gold_", 950));
    EXPECT_EQ(store.GetInt("Player_Gold_", -1), 950);
    // The one error from the open stands for the whole run: SetInt reports success because memory
    // took the value, and IsSaving is what tells that it won't last.
    EXPECT_EQ(log.errors.size(), 1u) << log.AllErrors();
    store.Close();
    EXPECT_EQ(ReadAll(file), before);
}

}  // namespace

/*
 * Checks which folder DataPaths picks for the player's data: an override first, then
 * XDG_DATA_HOME, then HOME, creating it when asked. The override and the environment belong to the
 * whole process, so the fixture clears the one around each test and ScopedEnv restores the other.
 */
#include "engine/DataPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's lifetime and puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable, which differs from setting it to an empty text. The old
    // value is copied first, because setenv may invalidate the pointer getenv returned.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous) ::setenv(name, previous->c_str(), 1);
        else ::unsetenv(name);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so pass a literal or something
    // that outlives this object.
    const char* name;
    std::optional<std::string> previous;
};

class DataPathsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::DataPaths::SetUserDataDir({}); }
    void TearDown() override { Engine::DataPaths::SetUserDataDir({}); }
    TempDir dir{"data-paths"};
};

TEST_F(DataPathsTest, FollowsXdgDataHome) {
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "xdg").c_str());
    const auto expected = dir.path() / "xdg" / "inkbloom";
    EXPECT_EQ(Engine::DataPaths::UserDataDir(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    // Created private to the player.
    EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(DataPathsTest, FallsBackToHomeWhenXdgIsUnsetEmptyOrRelative) {
    ScopedEnv home("HOME", dir.path().c_str());
    const auto expected = dir.path() / ".local" / "share" / "inkbloom";
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/folder"}) {
        SCOPED_TRACE(xdg ? xdg : "(unset)");
        // Restored at the end of each pass, so one case does not leak into the next.
        ScopedEnv env("XDG_DATA_HOME", xdg);
        EXPECT_EQ(Engine::DataPaths::UserDataDir(), expected);
        EXPECT_TRUE(fs::is_directory(expected));
    }
    EXPECT_FALSE(fs::exists("relative/folder"));
}

TEST_F(DataPathsTest, OverrideWinsAndCanBeCleared) {
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "xdg").c_str());
    Engine::DataPaths::SetUserDataDir(dir.path() / "custom" / "data");
    EXPECT_EQ(Engine::DataPaths::UserDataDir(), dir.path() / "custom" / "data");
    EXPECT_TRUE(fs::is_directory(dir.path() / "custom" / "data"));
    Engine::DataPaths::SetUserDataDir({});
    EXPECT_EQ(Engine::DataPaths::UserDataDir(), dir.path() / "xdg" / "inkbloom");
}

TEST_F(DataPathsTest, RelativeOverrideIsFixedWhenSet) {
    const auto cwd = fs::current_path();
    fs::current_path(dir.path());
    Engine::DataPaths::SetUserDataDir("rel-data");
    // Going back before asking shows that the relative path was resolved when it was set; resolved
    // later, it would land under the old working folder.
    fs::current_path(cwd);
    EXPECT_EQ(Engine::DataPaths::UserDataDir(), dir.path() / "rel-data");
}

TEST_F(DataPathsTest, CacheDirIsInsideTheUserDataDir) {
    Engine::DataPaths::SetUserDataDir(dir.path() / "data");
    EXPECT_EQ(Engine::DataPaths::CacheDir(), dir.path() / "data" / "cache");
    EXPECT_TRUE(fs::is_directory(dir.path() / "data" / "cache"));
}

}  // namespace

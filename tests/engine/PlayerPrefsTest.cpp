#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>

#include "engine/DataPaths.h"
#include "engine/PreferenceStore.h"
#include "support/ErrorLines.h"
#include "support/ReadOnlyPlace.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void TearDown() override {
        Engine::PlayerPrefs::Close();
        Engine::DataPaths::SetUserDataDir({});
    }
    TempDir dir{"player-prefs"};
};

TEST_F(PlayerPrefsTest, FirstUseOpensTheStoreInTheUserDataDir) {
    Engine::PlayerPrefs::Close();
    Engine::DataPaths::SetUserDataDir(dir.path() / "data");
    EXPECT_FALSE(Engine::PlayerPrefs::IsOpen());

    EXPECT_TRUE(Engine::PlayerPrefs::SetInt("Player_Gold_", 120));
    EXPECT_TRUE(Engine::PlayerPrefs::IsOpen());
    const auto expected = dir.path() / "data" / "prefs.sqlite";
    EXPECT_EQ(Engine::PlayerPrefs::DefaultPath(), expected);
    ASSERT_TRUE(fs::is_regular_file(expected));

    Engine::PreferenceStore direct;
    ASSERT_TRUE(direct.Open(expected));
    EXPECT_EQ(direct.GetInt("Player_Gold_", 0), 120);
}

TEST_F(PlayerPrefsTest, OpenChoosesTheFileAndEveryOperationReachesIt) {
    const auto file = dir.path() / "chosen.sqlite";
    ASSERT_TRUE(Engine::PlayerPrefs::Open(file));
    EXPECT_TRUE(Engine::PlayerPrefs::SetInt("i", 1));
    EXPECT_TRUE(Engine::PlayerPrefs::SetFloat("f", 2.5f));
    EXPECT_TRUE(Engine::PlayerPrefs::SetString("s", "three"));
    EXPECT_TRUE(Engine::PlayerPrefs::SetInt("gone", 4));
    EXPECT_TRUE(Engine::PlayerPrefs::DeleteKey("gone"));

    // Another connection sees each write at once: nothing waits in memory.
    Engine::PreferenceStore direct;
    ASSERT_TRUE(direct.Open(file));
    EXPECT_EQ(direct.GetInt("i", 0), 1);
    EXPECT_EQ(direct.GetFloat("f", 0.0f), 2.5f);
    EXPECT_EQ(direct.GetString("s", ""), "three");
    EXPECT_FALSE(direct.HasKey("gone"));

    ASSERT_TRUE(direct.SetInt("from-outside", 5));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("from-outside", 0), 5);
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey("s"));
    EXPECT_EQ(Engine::PlayerPrefs::GetFloat("f", 0.0f), 2.5f);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("s", ""), "three");

    EXPECT_TRUE(Engine::PlayerPrefs::DeleteAll());
    EXPECT_FALSE(direct.HasKey("i"));
}

// A data folder the game may not write (a read-only mount, a full-permission mistake):
// the game still starts, on a store in memory holding what the folder's store had, and
// the player is to be told once.
TEST_F(PlayerPrefsTest, UnwritableFolderRunsOnAStoreInMemory) {
    const auto folder = dir.path() / "data";
    fs::create_directories(folder);
    {
        Engine::PreferenceStore earlier;
        ASSERT_TRUE(earlier.Open(folder / "prefs.sqlite"));
        ASSERT_TRUE(earlier.SetInt("Player_Gold_", 300));
    }
    TestSupport::ReadOnlyPlace readOnly(folder);
    // Where not even root's writes can be stopped here, a folder under /proc is one
    // nobody can create files in (and it holds no store).
    const bool hasStore = readOnly.Made();
    const fs::path file = hasStore ? folder / "prefs.sqlite" : fs::path("/proc/inkbloom-no-data/prefs.sqlite");

    TestSupport::ExpectErrorLine("cannot be opened");
    TestSupport::ExpectErrorLine("this run keeps its progress in memory only");
    ASSERT_TRUE(Engine::PlayerPrefs::Open(file)) << (hasStore ? "" : readOnly.Why());
    EXPECT_TRUE(Engine::PlayerPrefs::IsOpen());
    EXPECT_FALSE(Engine::PlayerPrefs::IsSaving());
    if (hasStore) {
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_Gold_", -1), 300);
    }
    EXPECT_TRUE(Engine::PlayerPrefs::SetInt("Player_Gold_", 310));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_Gold_", -1), 310);
    EXPECT_TRUE(Engine::PlayerPrefs::TakeUnsavedNotice());
    EXPECT_FALSE(Engine::PlayerPrefs::TakeUnsavedNotice()) << "the notice is due once";
}

TEST_F(PlayerPrefsTest, NoNoticeIsDueWhileTheStoreSaves) {
    ASSERT_TRUE(Engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite"));
    EXPECT_TRUE(Engine::PlayerPrefs::IsSaving());
    EXPECT_TRUE(Engine::PlayerPrefs::SetInt("Player_Gold_", 1));
    EXPECT_FALSE(Engine::PlayerPrefs::TakeUnsavedNotice());
}

}  // namespace

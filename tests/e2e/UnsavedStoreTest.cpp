// The game binary on a data folder it may not write, or a store file it may not write:
// it starts and plays on a store in memory (the player is told), and leaves the files as
// they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/PreferenceStore.h"
#include "support/ErrorLines.h"
#include "support/GameProcess.h"
#include "support/ReadOnlyPlace.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UnsavedStore, GameStartsOnAReadOnlyDataFolder) {
    TempDir data;
    TestSupport::ReadOnlyPlace readOnly(data.path());
    // Root's writes cannot be stopped everywhere; no one can create a file under /proc.
    const fs::path folder = readOnly.Made() ? data.path() : fs::path("/proc/inkbloom-no-data");
    TestSupport::ExpectErrorLine("cannot be opened");
    TestSupport::ExpectErrorLine("this run keeps its progress in memory only");
    // The caches cannot live there either; the game goes on without them.
    TestSupport::ExpectErrorLine("Cannot create the data folder");
    const auto r = TestSupport::RunGame("--headless --no-render --frames 240 --data-dir '" + folder.string() + "'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("UIManager: open StartView"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(folder / "prefs.sqlite"));
}

TEST(UnsavedStore, GameStartsOnAReadOnlyStoreFileWithItsProgress) {
    TempDir data;
    const auto file = data.path() / "prefs.sqlite";
    {
        Engine::PreferenceStore earlier;
        ASSERT_TRUE(earlier.Open(file));
        ASSERT_TRUE(earlier.SetInt("Player_Gold_", 4321));
        ASSERT_TRUE(earlier.SetInt("GDPR", 1));
    }
    const std::string before = ReadAll(file);
    TestSupport::ReadOnlyPlace readOnly(file);
    if (!readOnly.Made()) GTEST_SKIP() << "no way to make a read-only file here: " << readOnly.Why();
    TestSupport::ExpectErrorLine("cannot be saved (the file cannot be written)");
    const auto r = TestSupport::RunGame("--headless --no-render --frames 240 --data-dir '" + data.path().string() + "'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("UIManager: open StartView"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot save key"), std::string::npos) << "saves go to memory, not to the file:\n"
                                                                     << r.output;
    EXPECT_EQ(ReadAll(file), before);
}

}  // namespace

// The game in a window (the dummy video driver) ended from outside, as the desktop does
// when the window is closed or the session ends: SDL turns SIGTERM into its quit event,
// the frame loop stops without drawing again, the quit hooks run and the game exits 0
// with what it stored still in the preference store.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/PlayerPrefs.h"
#include "support/TempDir.h"

namespace {

TEST(WindowQuit, QuitEventFromOutsideEndsTheGameCleanlyWithItsStoreKept) {
    TempDir data("inkbloom-window-quit");
    const std::string folder = data.path().string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(INKBLOOM_GAME_BINARY, INKBLOOM_GAME_BINARY, "--level", "2", "--data-dir", folder.c_str(),
              "--assets", INKBLOOM_TEST_RESOURCE_ROOT, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Running in its window: the level's entry has been stored.
    const auto store = data.path() / "prefs.sqlite";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the game ended by itself";
    ASSERT_EQ(kill(child, SIGTERM), 0);
    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; ++i) {
        done = waitpid(child, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the game did not end within ten seconds of the quit";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ASSERT_TRUE(Engine::PlayerPrefs::Open(store));
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey("LevelEnterLevel_2_")) << "what the run stored is kept";
    Engine::PlayerPrefs::Close();
}

}  // namespace

// The game in a window ended from outside, as the desktop does when the window is closed
// or the session ends: SDL turns SIGTERM into its quit event (the dummy video driver),
// and a window destroyed by another program (a real X server, Xvfb, and xdotool) is
// taken as a closed one. Either way the frame loop stops without drawing again, the quit
// hooks run and the game exits 0 with what it stored still in the preference store.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/PlayerPrefs.h"
#include "support/TempDir.h"

namespace {

// Waits up to `seconds` for the child to end; kills it if it does not.
bool WaitFor(pid_t child, int& status, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

// What a shell command printed (its first line), or "" when it failed.
std::string FirstLineOf(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int code = pclose(pipe);
    std::string text = read && code == 0 ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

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

// Another program destroys the game's window (xdotool windowclose on an Xvfb server):
// X refuses the game's next call on it, which used to end the process from inside Xlib
// mid-frame (exit 134 or 139). Now it ends like a closed window.
TEST(WindowQuit, AWindowDestroyedFromOutsideEndsTheGameCleanlyWithItsStoreKept) {
    TempDir data("inkbloom-window-destroyed");
    const std::string folder = data.path().string();

    // A private X server; it writes its display number to the pipe.
    int numberPipe[2];
    ASSERT_EQ(pipe(numberPipe), 0);
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        close(numberPipe[0]);
        const std::string fd = std::to_string(numberPipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x1600x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(numberPipe[1]);
    char buffer[16] = {};
    // The read end stays open while the server runs: a server that writes its number again
    // (after trying a display that was taken) must not die of a closed pipe.
    const ssize_t got = read(numberPipe[0], buffer, sizeof buffer - 1);
    if (got <= 0) close(numberPipe[0]);
    ASSERT_GT(got, 0) << "Xvfb (package xvfb) did not start";
    std::string number(buffer, static_cast<std::size_t>(got));
    const std::string display = ":" + number.substr(0, number.find('\n'));

    const std::string log = (data.path() / "game.log").string();
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!freopen(log.c_str(), "w", stderr)) _exit(126);
        execl(INKBLOOM_GAME_BINARY, INKBLOOM_GAME_BINARY, "--level", "2", "--data-dir", folder.c_str(), "--assets",
              INKBLOOM_TEST_RESOURCE_ROOT, static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string window = FirstLineOf("DISPLAY=" + display + " timeout 20 xdotool search --sync --pid " +
                                           std::to_string(game) + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the level is up and drawing
    int status = 0;
    EXPECT_FALSE(window.empty()) << "no window of the game appeared (is xdotool installed?)";
    if (!window.empty()) {
        // xdotool itself may trip over the window it just destroyed: its status says nothing
        // about the game.
        [[maybe_unused]] const int closed = std::system(("DISPLAY=" + display + " xdotool windowclose " + window + " 2>/dev/null").c_str());
    }
    const bool ended = WaitFor(game, status, 10);
    kill(server, SIGTERM);
    int serverStatus = 0;
    WaitFor(server, serverStatus, 5);
    close(numberPipe[0]);

    std::ifstream logFile(log);
    const std::string output((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ended) << "the game did not end within ten seconds of losing its window\n" << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("Display: the window was destroyed from outside; the game ends"), std::string::npos) << output;
    EXPECT_EQ(output.find("[error]"), std::string::npos) << output;

    ASSERT_TRUE(Engine::PlayerPrefs::Open(data.path() / "prefs.sqlite"));
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey("LevelEnterLevel_2_")) << "what the run stored is kept";
    Engine::PlayerPrefs::Close();
}

}  // namespace

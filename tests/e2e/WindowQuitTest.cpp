// The game in a window ended from outside, as the desktop does when the window is closed
// or the session ends: SDL turns SIGTERM into its quit event (the dummy video driver),
// and a window destroyed by another program (a real X server, Xvfb, and xdotool) is
// taken as a closed one. Either way the frame loop stops without drawing again, the quit
// hooks run and the game exits 0 with what it stored still in the preference store. A
// window put away and brought back is a switch to the background and back.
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
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "support/GameProcess.h"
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

// A private X server (Xvfb) for one test, and the game in a window on it.
class OnXServer : public ::testing::Test {
protected:
    ~OnXServer() override {
        if (game > 0) {
            int status = 0;
            kill(game, SIGKILL);
            waitpid(game, &status, 0);
        }
        if (server > 0) {
            kill(server, SIGTERM);
            int status = 0;
            WaitFor(server, status, 5);
        }
        if (numberPipe >= 0) close(numberPipe);
    }

    // Starts the server; its display number comes back through a pipe.
    void StartServer() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x1600x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The read end stays open while the server runs: a server that writes its number
        // again (after trying a display that was taken) must not die of a closed pipe.
        numberPipe = fds[0];
        char buffer[16] = {};
        const ssize_t got = read(numberPipe, buffer, sizeof buffer - 1);
        ASSERT_GT(got, 0) << "Xvfb (package xvfb) did not start";
        const std::string number(buffer, static_cast<std::size_t>(got));
        display = ":" + number.substr(0, number.find('\n'));
    }

    // Starts the game in a window on the server (its stderr into game.log) and waits for
    // the window; "" when none appeared.
    std::string StartGame(const std::vector<std::string>& args) {
        const std::string log = LogPath();
        game = fork();
        if (game == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // In the sanitizer build: the desktop's display stack (D-Bus, the GL driver it
            // loads) keeps allocations to the end, which the leak check would call the game's.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
            if (!freopen(log.c_str(), "w", stderr)) _exit(126);
            std::vector<char*> argv{const_cast<char*>(INKBLOOM_GAME_BINARY)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(INKBLOOM_GAME_BINARY, argv.data());
            _exit(127);
        }
        return FirstLineOf("DISPLAY=" + display + " timeout 20 xdotool search --sync --pid " + std::to_string(game) +
                           " 2>/dev/null");
    }
    // Runs xdotool on the server; its status is not the game's business.
    void XdoTool(const std::string& command) const {
        [[maybe_unused]] const int ignored = std::system(("DISPLAY=" + display + " xdotool " + command + " 2>/dev/null").c_str());
    }
    // Waits for the game to end; false (and the game killed) when it did not.
    bool GameEnds(int& status, int seconds) {
        const bool ended = WaitFor(game, status, seconds);
        game = 0;
        return ended;
    }
    std::string LogPath() const { return (data.path() / "game.log").string(); }
    std::string GameLog() const {
        std::ifstream file(LogPath());
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    TempDir data{"inkbloom-x"};
    pid_t server = 0, game = 0;
    int numberPipe = -1;
    std::string display;
};

// Another program destroys the game's window (xdotool windowclose): X refuses the game's
// next call on it, which used to end the process from inside Xlib mid-frame (exit 134 or
// 139). Now it ends like a closed window.
TEST_F(OnXServer, AWindowDestroyedFromOutsideEndsTheGameCleanlyWithItsStoreKept) {
    StartServer();
    const std::string window = StartGame({"--level", "2", "--data-dir", data.path().string(), "--assets",
                                          INKBLOOM_TEST_RESOURCE_ROOT});
    ASSERT_FALSE(window.empty()) << "no window of the game appeared (is xdotool installed?)";
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the level is up and drawing
    XdoTool("windowclose " + window);
    int status = 0;
    const bool ended = GameEnds(status, 10);
    const std::string output = GameLog();
    ASSERT_TRUE(ended) << "the game did not end within ten seconds of losing its window\n" << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("Display: the window was destroyed from outside; the game ends"), std::string::npos) << output;
    EXPECT_EQ(output.find("[error]"), std::string::npos) << output;

    ASSERT_TRUE(Engine::PlayerPrefs::Open(data.path() / "prefs.sqlite"));
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey("LevelEnterLevel_2_")) << "what the run stored is kept";
    Engine::PlayerPrefs::Close();
}

// The player makes the real window narrow (500 x 1000): the layout is adapted again, so
// the HUD's corner buttons stay whole on the screen, as in a start at that size.
TEST_F(OnXServer, AResizedWindowKeepsTheWholeHudOnScreen) {
    StartServer();
    const std::string shot = (data.path() / "resized.png").string();
    // A fixed seed: the test network's banner fills the same way every run.
    const std::string window = StartGame({"--level", "3", "--frames", "420", "--seed", "1", "--data-dir", data.path().string(),
                                          "--assets", INKBLOOM_TEST_RESOURCE_ROOT, "--screenshot", shot});
    ASSERT_FALSE(window.empty()) << "no window of the game appeared (is xdotool installed?)";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    XdoTool("windowsize " + window + " 500 1000");
    int status = 0;
    ASSERT_TRUE(GameEnds(status, 30)) << GameLog();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << GameLog();

    const TestSupport::Picture picture(shot);
    ASSERT_EQ(picture.width, 500) << "the window took the new size";
    ASSERT_EQ(picture.height, 1000);
    std::filesystem::copy_file(shot, TestSupport::ScreenshotFolder() / "window-resized-500x1000.png",
                               std::filesystem::copy_options::overwrite_existing);
    // The Hint button's yellow: some of it on screen, and none cut by the right edge; the
    // Home button's white plate clear of the left edge.
    auto yellow = [](SDL_Color c) { return c.r > 230 && c.g > 180 && c.g < 215 && c.b < 90; };
    int hint = 0, cut = 0;
    for (int y = 760; y < 1000; ++y) {  // the bottom row, above the banner or without one
        for (int x = 300; x < 500; ++x) hint += yellow(picture.At(x, y)) ? 1 : 0;
        cut += yellow(picture.At(499, y)) ? 1 : 0;
    }
    EXPECT_GT(hint, 1000) << "the Hint button is on screen";
    EXPECT_EQ(cut, 0) << "the Hint button is not cut by the window's edge";
    int leftEdgeWhite = 0;
    for (int y = 0; y < 120; ++y) {
        const SDL_Color c = picture.At(0, y);
        leftEdgeWhite += c.r > 250 && c.g > 250 && c.b > 250 ? 1 : 0;
    }
    EXPECT_EQ(leftEdgeWhite, 0) << "the Home button is not cut by the window's edge";
}

// The window put away (unmapped, which X reports as minimised and as focus lost) and
// brought back: the install reminder is scheduled once for that one switch and cancelled
// on the return, as the record of the notification plug-in in the data folder shows.
TEST_F(OnXServer, APutAwayWindowSchedulesTheReminderOnceAndItsReturnCancelsIt) {
    StartServer();
    const std::string window = StartGame({"--level", "2", "--data-dir", data.path().string(), "--assets",
                                          INKBLOOM_TEST_RESOURCE_ROOT});
    ASSERT_FALSE(window.empty()) << "no window of the game appeared (is xdotool installed?)";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    XdoTool("windowfocus --sync " + window);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    XdoTool("windowunmap --sync " + window);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    XdoTool("windowmap --sync " + window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XdoTool("windowfocus --sync " + window);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(kill(game, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(GameEnds(status, 10)) << GameLog();

    std::vector<std::string> methods;
    std::ifstream record(data.path() / "notifications.jsonl");
    for (std::string line; std::getline(record, line);) {
        methods.push_back(nlohmann::json::parse(line).value("method", "?"));
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"CancelAll", "SetNotification", "CancelAll"})) << GameLog();
}

}  // namespace

// Running the game binary from a test as a person would, and reading what it drew.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

struct RunResult {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// Runs a shell command and collects what it printed (stderr with stdout); its exit code
// or -1 when it did not exit.
RunResult RunCommand(const std::string& command);

// Runs the built game with these arguments (dummy video and audio drivers). Its error
// lines are the running test's (ErrorLines.h): undeclared, they fail it.
RunResult RunGame(const std::string& args);

// A level's hint file as a finger script in world units: every stroke, one after the
// other from `firstFrame`, the finger below each point by the drawer's touch offset
// (on the default 720 x 1280 screen).
std::filesystem::path WriteHintScript(const std::filesystem::path& folder, int map, int firstFrame = 120,
                                      int framesPerPoint = 1);

// A PNG read back as RGBA bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<Uint8> rgba;
    explicit Picture(const std::filesystem::path& png);
    SDL_Color At(int x, int y) const;
};

// Folder in the build tree where tests leave screenshots for people to look at.
std::filesystem::path ScreenshotFolder();

}  // namespace TestSupport

// One play of one level by the checker: which check, on which seed and screen, and what
// the game said. The runs are child processes of the real game, headless and not drawing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace LevelCheck {

// The phone sizes every level is proven on: the reference 9:16 and the tall 9:20.
struct ScreenSize {
    int width = 0, height = 0;
    std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

enum class Check {
    Traced,       // the bought hint: the hint button, its video, then each stroke traced
    Ink,          // the hint drawn by the player's own finger: wins with three crowns
    Nothing,      // no touch at all: must not win
    ShortStroke,  // one short stroke far from everything: must not win
    Solution,     // one of the designers' other solutions drawn as ink: wins (any crowns)
    Thumbnail,    // not a check: a picture of the level for the report
};
std::string_view CheckName(Check check);

enum class Outcome { Pending, Won, Lost, NoResult, Problem };

struct LevelRun {
    int level = 0;
    int map = 0;
    int seed = 1;
    ScreenSize size{};
    Check check = Check::Ink;
    std::string solution;  // the solution's name (Solution runs)
    std::filesystem::path folder;
    std::vector<std::string> extraArgs;  // --script, --settings, --screenshot ...
    int frames = 2400;
    std::filesystem::path picture;  // a thumbnail's file

    pid_t pid = -1;
    int output = -1;
    std::string log;
    Outcome outcome = Outcome::Pending;
    std::string problem;
    // From the game's lines; -1 when it did not say.
    int crowns = -1;
    float ink = -1;
    float seconds = -1;  // from the start of the pouring to the verdict
    int poured = -1;
    int lost = -1;
    bool flowing = false;  // the pouring started

    bool Passed() const;
    // What happened, in a few words, for the checker's output.
    std::string Describe() const;
};

struct RunnerOptions {
    std::string game;
    std::string assets;
    int jobs = 2;
};

// Plays every run, `jobs` games at a time; a run already settled (a problem found while
// preparing it) is skipped.
void RunAll(std::vector<LevelRun>& runs, const RunnerOptions& options);

// Reads one line of the game's output into the run; true once the run is settled.
bool ReadLine(LevelRun& run, std::string_view line);

}  // namespace LevelCheck

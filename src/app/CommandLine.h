// The game's command line. Every flag is listed in Usage(); anything else is an error
// with a one-line message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct Options {
    bool help = false;
    bool headless = false;
    int frames = -1;              // -1: until the window is closed (headless: 600)
    std::string dataDir;          // user data folder override
    std::string assetsDir;        // resource root override
    std::string settingsFile;     // settings document override
    int width = 0, height = 0;    // --size WxH; 0: the default for the mode
    std::string screenshot;       // written after the last frame: PNG or JPEG, as its name says
    std::string script;           // scripted touches (headless)
    std::string demo;             // --demo physics | ui
    int level = 0;                // --level N: start straight into level N
    bool recordHints = false;     // --record-hints: the hint recorder writes into the level maps
    bool noRender = false;        // --no-render: headless runs skip drawing (checks and tests)
    std::string frameTimes;       // --frame-times FILE: one line per frame with its wall time
    std::optional<std::uint32_t> seed;  // --seed N: the one seed of every random draw of the run
    std::optional<bool> localServices;  // --services local|off; unset: the setting "services.local"
};

// Headless runs without --seed use this one, so the same command gives the same frames.
constexpr std::uint32_t kHeadlessDefaultSeed = 1;

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult Parse(const std::vector<std::string>& args);
std::string Usage();

}  // namespace App

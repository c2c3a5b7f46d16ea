// Start-up, the frame loop and shutdown of the game binary, in a window or headless.
#pragma once

#include "app/CommandLine.h"

namespace App {

// Exit codes (main() itself ends with 2 on a bad command line and 0 after --help):
//   0  the run ended: its frames were played or the window was closed
//   2  missing or unusable files: the assets folder, the data folder, the settings file,
//      the player data, the input script; a --level the level table does not hold; a
//      scene that cannot be set up; or a game left with nothing it can show (not even its
//      start menu)
//   3  no display could be opened
//   4  the run ended but its screenshot could not be written
int Run(const Options& options);

}  // namespace App

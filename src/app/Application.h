// Start-up, the frame loop and shutdown of the game binary, in a window or headless.
#pragma once

#include "app/CommandLine.h"

namespace App {

// Exit codes: 0 clean exit, 2 bad command line or missing files, 3 no display.
int Run(const Options& options);

}  // namespace App

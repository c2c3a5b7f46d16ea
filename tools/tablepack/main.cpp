// tablepack: packs the designers' table sources into the game's binary tables, and dumps
// packed tables back as JSON. See Tablepack.h for the command line.
#include <iostream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tablepack/Tablepack.h"

int main(int argc, char** argv) {
    // RunTablepack passes the reader's log lines to stderr itself.
    Engine::Log::SetEchoToStderr(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Tablepack::RunTablepack(args, std::cout, std::cerr);
}

// tiledconv: turns the levels' Tiled maps into the game's map templates, hint files and
// level table. See Tiledconv.h for the command line.
#include <iostream>
#include <string>
#include <vector>

#include "tiledconv/Tiledconv.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Tiledconv::RunTiledconv(args, std::cout, std::cerr);
}

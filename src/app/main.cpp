/*
 * Parses the arguments, then reports an error, prints the usage text or hands the options to
 * App::Run, whose result becomes the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const App::ParseResult parsed = App::Parse(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "inkbloom: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(App::Usage().c_str(), stdout);
        return 0;
    }
    return App::Run(parsed.options);
}

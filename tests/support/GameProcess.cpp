/*
 * Starts the game or another program through the shell, collects its output, and prepares and
 * reads the files such runs use. RunGame adds to RunCommand a scan that hands each error line to
 * the running test. WriteHintScript turns a level's hint strokes into timed events, and Picture
 * unpacks a PNG into rows without padding, so that At can find a pixel from the width alone.
 */
#include "support/GameProcess.h"

#include <SDL_image.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/ErrorLines.h"

namespace TestSupport {

RunResult RunCommand(const std::string& command) {
    RunResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
    const int status = pclose(pipe);
    // A process ended by a signal has no exit code, so it is told apart as -1.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

RunResult RunGame(const std::string& args) {
    RunResult result = RunCommand(std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + INKBLOOM_GAME_BINARY +
                                  "' " + args);
    // The game's error lines count as the test's own: undeclared, they fail it.
    constexpr std::string_view errorPrefix = "[error] ";
    std::size_t start = 0;
    while (start < result.output.size()) {
        std::size_t end = result.output.find('\n', start);
        // The last line may lack its newline; it then runs to the end of the output, and the next
        // start lies past the end and stops the loop.
        if (end == std::string::npos) end = result.output.size();
        const std::string_view line(result.output.data() + start, end - start);
        if (line.starts_with(errorPrefix)) {
            ReportErrorLine("game process: " + std::string(line.substr(errorPrefix.size())));
        }
        start = end + 1;
    }
    return result;
}

std::filesystem::path WriteHintScript(const std::filesystem::path& folder, int map, int firstFrame, int framesPerPoint) {
    std::ifstream in(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "Json" / "LinePrompt" /
                     ("Line" + std::to_string(map) + ".json"));
    const nlohmann::json hint = nlohmann::json::parse(in);
    // The drawer draws 50 pixels of a 1920-pixel screen above the finger; the camera's
    // half-height is 5 on a 9:16 screen.
    constexpr float below = 50.0f / 1920.0f * 10.0f;
    nlohmann::json events = nlohmann::json::array();
    int frame = firstFrame;
    for (const auto& stroke : hint["lines"]) {
        nlohmann::json points = nlohmann::json::array();
        for (const auto& text : stroke["points"]) {
            // Each point is a string with JSON of its own inside, such as {"x":1.5,"y":3.5}, hence
            // the second parse. The offset is about 0.26, so that y becomes about 3.24.
            const nlohmann::json p = nlohmann::json::parse(text.get<std::string>());
            points.push_back({p["x"].get<float>(), p["y"].get<float>() - below});
        }
        events.push_back({{"frame", frame}, {"type", "stroke"}, {"points", points}, {"framesPerPoint", framesPerPoint}});
        // Leaves 20 frames between strokes: three points at one frame each from frame 120 put the
        // next stroke at frame 143.
        frame += static_cast<int>(points.size()) * framesPerPoint + 20;
    }
    const auto file = folder / ("hint" + std::to_string(map) + ".json");
    std::ofstream(file) << nlohmann::json{{"units", "world"}, {"events", events}}.dump(1);
    return file;
}

Picture::Picture(const std::filesystem::path& png) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded) return;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    width = converted->w;
    height = converted->h;
    for (int y = 0; y < height; ++y) {
        // The pitch can be larger than width * 4, so rows are copied one by one and the padding is
        // left out.
        const auto* row = static_cast<const Uint8*>(converted->pixels) + y * converted->pitch;
        rgba.insert(rgba.end(), row, row + width * 4);
    }
    SDL_FreeSurface(converted);
}

SDL_Color Picture::At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::filesystem::path ScreenshotFolder() {
    auto folder = std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT).parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace TestSupport

// levelcheck: proves that every level can be won. For each level it turns the level's
// hint file into a scripted finger (docs/input-script.md), runs the real game headless
// without drawing, and watches the game's state lines: a run passes when "WinLVL" comes
// before any "End" (a failed attempt) within the frame budget. Each level is played on
// several seeds and on both phone sizes, so a hint that wins only by luck fails.
//
//     levelcheck [--level N] [--seeds S] [--size WxH] [--jobs J] [--frames K] [--game PATH]
//                [--assets DIR] [--keep DIR]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/data/LocalModels/LocalModelManager.h"
#include "game/core/GameApp.h"
#include "game/core/GameContext.h"
#include "game/level/JsonLinesPrompt.h"
#include "game/liquid/DrawLineManager.h"

namespace {

namespace fs = std::filesystem;

// Frames before the first stroke: the fade into the level must be over, or the fade's
// overlay takes the touch.
constexpr int kFirstStrokeFrame = 120;
constexpr int kFramesBetweenStrokes = 20;

// The phone sizes every level is proven on: the reference 9:16 and the tall 9:20.
struct ScreenSize {
    int width, height;
    std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const ScreenSize kPhoneSizes[] = {{720, 1280}, {1080, 2400}};

// The line drawer draws a little above the finger, so the finger is put that far below
// each hint point. The offset is a share of the screen height, i.e. of the view's
// 2 x half-height, and a screen taller than 9:16 gets a taller view.
float FingerOffsetWorld(ScreenSize size) {
    const Game::DrawLineManager defaults;
    Game::GameApp::AdaptScreen(size.width, size.height);
    const float half = Game::GameApp::orthographicSize();
    Game::GameApp::ResetAdaptation();
    return defaults.offsetPiexl / Game::DrawLineManager::ReferenceScreenHeight * 2.0f * half;
}

struct Options {
    std::optional<int> level;
    int seeds = 5;                   // seeds 1..S
    std::optional<ScreenSize> size;  // only this size (default: every phone size)
    int jobs = 2;
    int frames = 2400;  // 40 s of game time at 60 fps
    std::string game = INKBLOOM_GAME_BINARY;
    std::string assets = INKBLOOM_DEFAULT_ASSETS;
    std::string keep;  // folder for the scripts and logs, kept after the run
};

struct LevelRun {
    int level = 0;
    int map = 0;
    int seed = 1;
    ScreenSize size{};
    fs::path folder;
    pid_t pid = -1;
    int output = -1;
    std::string log;
    std::string verdict;  // "won", "lost", "no result", or a problem
    int wonAtFrame = -1;
};

int ToInt(const std::string& text, int fallback) {
    int value = fallback;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<ScreenSize> ToSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    const ScreenSize size{ToInt(text.substr(0, x), 0), ToInt(text.substr(x + 1), 0)};
    if (size.width < 16 || size.height < 16) return std::nullopt;
    return size;
}

// The hint's strokes as one script: each stroke drawn point by point, one frame a point.
bool WriteScript(const fs::path& file, int map, ScreenSize size, std::string& problem) {
    const std::string path = "Json/LinePrompt/Line" + std::to_string(map);
    auto text = Engine::Resources::LoadText(path);
    if (!text) {
        problem = "no hint file " + path;
        return false;
    }
    try {
        auto hint = Game::JsonLinesPrompt::Parse(*text, path);
        nlohmann::json events = nlohmann::json::array();
        int frame = kFirstStrokeFrame;
        const float below = FingerOffsetWorld(size);
        for (const auto& stroke : hint.Data()) {
            if (stroke.empty()) continue;
            nlohmann::json points = nlohmann::json::array();
            for (const auto& p : stroke) points.push_back({p.x, p.y - below});
            events.push_back({{"frame", frame}, {"type", "stroke"}, {"points", points}, {"framesPerPoint", 1}});
            frame += static_cast<int>(stroke.size()) + kFramesBetweenStrokes;
        }
        if (events.empty()) {
            problem = "hint file " + path + " has no stroke";
            return false;
        }
        std::ofstream(file) << nlohmann::json{{"units", "world"}, {"events", events}}.dump(1);
        return true;
    } catch (const std::exception& e) {
        problem = e.what();
        return false;
    }
}

void Start(LevelRun& run, const Options& options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        run.verdict = "cannot make a pipe";
        return;
    }
    const std::vector<std::string> args = {options.game, "--headless", "--no-render", "--level", std::to_string(run.level),
                                           "--seed", std::to_string(run.seed), "--size", run.size.Text(),
                                           "--script", (run.folder / "script.json").string(), "--frames",
                                           std::to_string(options.frames), "--data-dir", (run.folder / "data").string(),
                                           "--assets", options.assets};
    run.pid = fork();
    if (run.pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    run.output = pipeFds[0];
}

// Takes what the game wrote; a state line settles the verdict and stops the game.
void Take(LevelRun& run, const char* data, std::size_t size) {
    const std::size_t scanned = run.log.rfind('\n') == std::string::npos ? 0 : run.log.rfind('\n') + 1;
    run.log.append(data, size);
    for (std::size_t from = scanned, nl; run.verdict.empty() && (nl = run.log.find('\n', from)) != std::string::npos;
         from = nl + 1) {
        const std::string_view line(run.log.data() + from, nl - from);
        if (line.find("GameState: WinLVL") != std::string_view::npos) run.verdict = "won";
        if (line.find("GameState: End") != std::string_view::npos) run.verdict = "lost (the attempt failed)";
    }
    if (!run.verdict.empty()) kill(run.pid, SIGTERM);
}

// The game has closed its output: collect it.
void Reap(LevelRun& run) {
    int status = 0;
    waitpid(run.pid, &status, 0);
    close(run.output);
    if (run.verdict.empty()) {
        run.verdict = WIFEXITED(status) && WEXITSTATUS(status) == 0
                          ? "no result within the frame budget"
                          : "the game stopped (status " + std::to_string(status) + ")";
    }
    std::ofstream(run.folder / "game.log") << run.log;
}

}  // namespace

int main(int argc, char** argv) {
    // The checker reads the game's tables and layout in-process (the levels themselves
    // run in child processes, each with its own).
    Game::ContextScope context;
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--level" && !v.empty()) options.level = ToInt(v, 0), ++i;
        else if (a == "--seeds" && !v.empty()) options.seeds = std::max(1, ToInt(v, 5)), ++i;
        else if (a == "--size" && ToSize(v)) options.size = ToSize(v), ++i;
        else if (a == "--jobs" && !v.empty()) options.jobs = std::max(1, ToInt(v, 2)), ++i;
        else if (a == "--frames" && !v.empty()) options.frames = std::max(60, ToInt(v, 2400)), ++i;
        else if (a == "--game" && !v.empty()) options.game = v, ++i;
        else if (a == "--assets" && !v.empty()) options.assets = v, ++i;
        else if (a == "--keep" && !v.empty()) options.keep = v, ++i;
        else {
            std::fprintf(stderr, "levelcheck: unknown option '%s'\nusage: levelcheck [--level N] [--seeds S] [--size WxH] "
                                 "[--jobs J] [--frames K] [--game PATH] [--assets DIR] [--keep DIR]\n", a.c_str());
            return 2;
        }
    }
    Engine::Log::SetMinimumEchoLevel(Engine::LogLevel::Warning);
    Engine::Resources::SetRoot(options.assets);

    Game::LocalModels::LocalModelManager tables;
    std::vector<ScreenSize> sizes(std::begin(kPhoneSizes), std::end(kPhoneSizes));
    if (options.size) sizes = {*options.size};
    std::vector<LevelRun> runs;
    for (const auto& row : tables.GetLevel_ItemModelInstance().GetAllElements()) {
        if (options.level && row->Level() != *options.level) continue;
        for (const ScreenSize size : sizes) {
            for (int seed = 1; seed <= options.seeds; ++seed) {
                LevelRun run;
                run.level = row->Level();
                run.map = row->Map();
                run.seed = seed;
                run.size = size;
                runs.push_back(run);
            }
        }
    }
    if (runs.empty()) {
        std::fprintf(stderr, "levelcheck: no level to check (level table empty, or no such level)\n");
        return 2;
    }

    const fs::path work = options.keep.empty() ? fs::temp_directory_path() / ("levelcheck-" + std::to_string(getpid()))
                                               : fs::path(options.keep);
    fs::create_directories(work);
    for (auto& run : runs) {
        run.folder = work / ("level" + std::to_string(run.level) + "-" + run.size.Text() + "-seed" + std::to_string(run.seed));
        fs::create_directories(run.folder);
        std::string problem;
        if (!WriteScript(run.folder / "script.json", run.map, run.size, problem)) run.verdict = problem;
    }

    // A few games at a time, their outputs read as they come so no pipe ever fills.
    std::size_t next = 0;
    std::vector<LevelRun*> active;
    while (next < runs.size() || !active.empty()) {
        while (next < runs.size() && static_cast<int>(active.size()) < options.jobs) {
            LevelRun& run = runs[next++];
            if (!run.verdict.empty()) continue;
            Start(run, options);
            if (run.verdict.empty()) active.push_back(&run);
        }
        if (active.empty()) continue;
        std::vector<pollfd> fds;
        for (LevelRun* run : active) fds.push_back({run->output, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[8192];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                Take(*active[i], buffer, static_cast<std::size_t>(n));
            } else {
                Reap(*active[i]);
                active.erase(active.begin() + static_cast<long>(i));
            }
        }
    }

    // One line a level; the seeds and sizes it lost on, each with its log.
    int failures = 0;
    int levelsFailed = 0;
    for (std::size_t first = 0; first < runs.size();) {
        std::size_t end = first;
        while (end < runs.size() && runs[end].level == runs[first].level) ++end;
        std::vector<const LevelRun*> lost;
        for (std::size_t i = first; i < end; ++i) {
            if (runs[i].verdict != "won") lost.push_back(&runs[i]);
        }
        failures += static_cast<int>(lost.size());
        levelsFailed += !lost.empty();
        std::printf("level %2d (map %2d): %s\n", runs[first].level, runs[first].map,
                    lost.empty() ? ("won on all " + std::to_string(end - first) + " runs").c_str()
                                 : ("lost " + std::to_string(lost.size()) + " of " + std::to_string(end - first) + " runs")
                                       .c_str());
        for (const LevelRun* run : lost) {
            std::printf("    seed %d at %s: %s  [log: %s]\n", run->seed, run->size.Text().c_str(), run->verdict.c_str(),
                        (run->folder / "game.log").string().c_str());
        }
        first = end;
    }
    std::printf("%d level(s) checked on %d seed(s) and %zu size(s); %d level(s) failed (%d run(s))\n",
                static_cast<int>(runs.size() / (sizes.size() * static_cast<std::size_t>(options.seeds))), options.seeds, sizes.size(), levelsFailed, failures);
    if (options.keep.empty() && failures == 0) fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}

// levelcheck: proves every level. Each level is played in the real game, headless and
// without drawing, by scripted fingers (docs/input-script.md), and the game's own lines
// settle each run:
//   - the hint bought and traced (the hint button, its video, each stroke traced) wins;
//   - the hint drawn as the player's own ink wins with three crowns;
//   - nothing drawn, and one short stroke far from everything, do not win.
// Every check runs on several seeds and on both phone sizes, so no level is won or lost
// by luck. --report writes a Markdown page for designers with a picture of each level.
//
//   - every other solution the designers left in the map's solutions layer wins too, so a
//     level is a puzzle with more than one answer, not a tracing exercise.
//
//     levelcheck [--level N] [--seeds S] [--size WxH] [--jobs J] [--frames K] [--checks LIST]
//                [--game PATH] [--assets DIR] [--solutions DIR] [--keep DIR] [--report FILE]
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CheckScripts.h"
#include "LevelRun.h"
#include "Report.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/core/GameContext.h"
#include "game/data/LevelDataItem.h"
#include "game/data/LocalModels/LocalModelManager.h"

namespace {

namespace fs = std::filesystem;
using namespace LevelCheck;

const ScreenSize kPhoneSizes[] = {{720, 1280}, {1080, 2400}};
// The report's pictures: the two phone shapes, small.
const ScreenSize kThumbnailSizes[] = {{360, 640}, {360, 800}};
// Nothing happens before the first stroke, so ten seconds show that nothing wins.
constexpr int kNothingFrames = 600;
constexpr int kThumbnailFrames = 110;

struct Options {
    std::optional<int> level;
    int seeds = 5;                   // seeds 1..S
    std::optional<ScreenSize> size;  // only this size (default: every phone size)
    int jobs = 2;
    int frames = 2400;  // 40 s of game time at 60 fps
    std::vector<Check> checks = {Check::Traced, Check::Ink, Check::Nothing, Check::ShortStroke, Check::Solution};
    std::string game = INKBLOOM_GAME_BINARY;
    std::string assets = INKBLOOM_DEFAULT_ASSETS;
    std::string solutions = INKBLOOM_DEFAULT_SOLUTIONS;  // tiledconv's solutions files
    std::string keep;    // folder for the scripts and logs, kept after the run
    std::string report;  // Markdown file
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

// The checks by their names on the command line (and in the run folders' names).
struct CheckOption {
    const char* name;
    Check check;
};
constexpr CheckOption kCheckOptions[] = {{"traced", Check::Traced},        {"ink", Check::Ink},
                                         {"nothing", Check::Nothing},      {"short", Check::ShortStroke},
                                         {"solutions", Check::Solution},   {"thumbnail", Check::Thumbnail}};

// "traced,ink,nothing,short,solutions"
std::optional<std::vector<Check>> ToChecks(const std::string& text) {
    std::vector<Check> checks;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string name = text.substr(from, comma - from);
        const auto* option = std::find_if(std::begin(kCheckOptions), std::end(kCheckOptions),
                                          [&](const CheckOption& o) { return name == o.name && o.check != Check::Thumbnail; });
        if (option == std::end(kCheckOptions)) return std::nullopt;
        checks.push_back(option->check);
        from = comma + 1;
    }
    return checks;
}

constexpr const char* kUsage =
    "usage: levelcheck [--level N] [--seeds S] [--size WxH] [--jobs J] [--frames K]\n"
    "                  [--checks traced,ink,nothing,short,solutions] [--game PATH] [--assets DIR]\n"
    "                  [--solutions DIR] [--keep DIR] [--report FILE]\n";

std::optional<Options> ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--level" && !v.empty()) options.level = ToInt(v, 0), ++i;
        else if (a == "--seeds" && !v.empty()) options.seeds = std::max(1, ToInt(v, 5)), ++i;
        else if (a == "--size" && ToSize(v)) options.size = ToSize(v), ++i;
        else if (a == "--jobs" && !v.empty()) options.jobs = std::max(1, ToInt(v, 2)), ++i;
        else if (a == "--frames" && !v.empty()) options.frames = std::max(60, ToInt(v, 2400)), ++i;
        else if (a == "--checks" && ToChecks(v)) options.checks = *ToChecks(v), ++i;
        else if (a == "--game" && !v.empty()) options.game = v, ++i;
        else if (a == "--assets" && !v.empty()) options.assets = v, ++i;
        else if (a == "--solutions" && !v.empty()) options.solutions = v, ++i;
        else if (a == "--keep" && !v.empty()) options.keep = v, ++i;
        else if (a == "--report" && !v.empty()) options.report = v, ++i;
        else {
            std::fprintf(stderr, "levelcheck: unknown option '%s'\n%s", a.c_str(), kUsage);
            return std::nullopt;
        }
    }
    return options;
}

std::string Name(const LevelRun& run) {
    const auto* option = std::find_if(std::begin(kCheckOptions), std::end(kCheckOptions),
                                      [&](const CheckOption& o) { return o.check == run.check; });
    return "level" + std::to_string(run.level) + "-" + option->name + run.solution + "-" + run.size.Text() + "-seed" +
           std::to_string(run.seed);
}

// Writes each run's script (and settings); a run that cannot be prepared is settled as a problem.
void Prepare(LevelRun& run, const fs::path& settings, const std::vector<Stroke>* strokes, Engine::Vector2 farPoint) {
    fs::create_directories(run.folder);
    std::string problem;
    if (run.check == Check::Thumbnail) {
        run.extraArgs = {"--screenshot", run.picture.string()};
        return;
    }
    if (!strokes) return;  // settled by the caller
    const fs::path script = run.folder / "script.json";
    if (!WriteCheckScript(script, run.check, *strokes, farPoint, run.size, problem)) {
        run.outcome = Outcome::Problem;
        run.problem = problem;
        return;
    }
    run.extraArgs = {"--script", script.string(), "--settings", settings.string()};
}

}  // namespace

int main(int argc, char** argv) {
    // The checker reads the game's tables, hints and maps in-process (the levels themselves
    // run in child processes, each with its own context).
    Game::ContextScope context;
    const auto read = ReadOptions(argc, argv);
    if (!read) return 2;
    const Options& options = *read;
    Engine::Log::SetMinimumEchoLevel(Engine::LogLevel::Warning);
    Engine::Resources::SetRoot(options.assets);

    const fs::path work = options.keep.empty() ? fs::temp_directory_path() / ("levelcheck-" + std::to_string(getpid()))
                                               : fs::path(options.keep);
    fs::create_directories(work);
    const fs::path settings = work / "settings.json";
    std::string problem;
    if (!WriteCheckSettings(settings, options.assets, problem)) {
        std::fprintf(stderr, "levelcheck: %s\n", problem.c_str());
        return 2;
    }

    Game::LocalModels::LocalModelManager tables;
    std::vector<ScreenSize> sizes(std::begin(kPhoneSizes), std::end(kPhoneSizes));
    if (options.size) sizes = {*options.size};
    std::vector<LevelInfo> levels;
    std::vector<LevelRun> runs;
    for (const auto& row : tables.GetLevel_ItemModelInstance().GetAllElements()) {
        if (options.level && row->Level() != *options.level) continue;
        LevelInfo info{row->Level(), row->Map(), Game::LevelDataItem::ParseCrown(row->Crown(), "Level_Item"), row->guide() != 0};
        levels.push_back(info);
        std::string hintProblem;
        const auto hint = LoadHint(info.map, hintProblem);
        const Engine::Vector2 farPoint = hint ? FarthestPoint(info.map, *hint) : Engine::Vector2(0, 0);
        std::string solutionProblem;
        auto solutions = LoadSolutions(options.solutions, info.map, solutionProblem);
        if (solutions && solutions->empty()) {
            solutionProblem = "the map has no other solution (layer \"solutions\")";
            solutions.reset();
        }
        auto add = [&](Check check, ScreenSize size, int seed, const Solution* solution = nullptr) {
            LevelRun run;
            run.level = info.level;
            run.map = info.map;
            run.seed = seed;
            run.size = size;
            run.check = check;
            run.solution = solution ? solution->name : "";
            run.frames = check == Check::Nothing ? kNothingFrames : check == Check::Thumbnail ? kThumbnailFrames : options.frames;
            run.folder = work / Name(run);
            if (check == Check::Thumbnail) {
                // Beside the report, so the page and its pictures move together.
                const fs::path report = fs::absolute(options.report);
                run.picture = report.parent_path() / (report.stem().string() + "-pictures") /
                              ("level" + std::to_string(info.level) + "-" + size.Text() + ".png");
                fs::create_directories(run.picture.parent_path());
            }
            const std::vector<Stroke>* strokes = solution ? &solution->strokes : hint ? &*hint : nullptr;
            Prepare(run, settings, strokes, farPoint);
            if (!strokes && check != Check::Thumbnail) run.outcome = Outcome::Problem, run.problem = hintProblem;
            if (check == Check::Solution && !solution) run.outcome = Outcome::Problem, run.problem = solutionProblem;
            runs.push_back(std::move(run));
        };
        for (const Check check : options.checks) {
            for (const ScreenSize size : sizes) {
                for (int seed = 1; seed <= options.seeds; ++seed) {
                    if (check != Check::Solution) {
                        add(check, size, seed);
                    } else if (!solutions) {
                        if (size.width == sizes.front().width && seed == 1) add(check, size, seed);  // one problem line
                    } else {
                        for (const Solution& solution : *solutions) add(check, size, seed, &solution);
                    }
                }
            }
        }
        if (!options.report.empty()) {
            for (const ScreenSize size : kThumbnailSizes) add(Check::Thumbnail, size, 1);
        }
    }
    if (levels.empty()) {
        std::fprintf(stderr, "levelcheck: no level to check (level table empty, or no such level)\n");
        return 2;
    }

    RunAll(runs, {options.game, options.assets, options.jobs});

    // One line a level; the runs that failed, each with its log.
    int failures = 0, levelsFailed = 0;
    for (const LevelInfo& level : levels) {
        std::vector<const LevelRun*> failed;
        int played = 0;
        for (const LevelRun& run : runs) {
            if (run.level != level.level || run.check == Check::Thumbnail) continue;
            ++played;
            if (!run.Passed()) failed.push_back(&run);
        }
        failures += static_cast<int>(failed.size());
        levelsFailed += !failed.empty();
        std::printf("level %2d (map %2d): %s\n", level.level, level.map,
                    failed.empty() ? ("passed all " + std::to_string(played) + " runs").c_str()
                                   : ("failed " + std::to_string(failed.size()) + " of " + std::to_string(played) + " runs")
                                         .c_str());
        for (const LevelRun* run : failed) {
            const std::string check = std::string(CheckName(run->check)) + (run->solution.empty() ? "" : " " + run->solution);
            std::printf("    %s, seed %d at %s: %s  [log: %s]\n", check.c_str(), run->seed,
                        run->size.Text().c_str(), run->Describe().c_str(), (run->folder / "game.log").string().c_str());
        }
    }
    std::printf("%zu level(s) checked on %d seed(s) and %zu size(s); %d level(s) failed (%d run(s))\n", levels.size(),
                options.seeds, sizes.size(), levelsFailed, failures);
    if (!options.report.empty()) {
        const fs::path report = fs::absolute(options.report);
        if (!WriteReport(report, levels, runs)) {
            std::fprintf(stderr, "levelcheck: cannot write the report %s\n", report.string().c_str());
            return 2;
        }
        std::printf("report: %s\n", report.string().c_str());
    }
    // The work folder holds the report's pictures, so it stays when there is a report.
    if (options.keep.empty() && options.report.empty() && failures == 0) fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}

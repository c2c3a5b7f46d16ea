/*
 * Plays levels by starting the game as child processes and judging each run from the text it
 * prints. RunAll keeps a limited number of games going and waits on their pipes in a single
 * thread; what arrives is cut into lines, and ReadLine fills in the run's results. A settling line
 * gets the game terminated, but the run stays active until its pipe closes, and only then is the
 * process collected and its log written. Passed and Describe work from the fields this leaves
 * behind, so they mean something only after RunAll.
 */
#include "LevelRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace LevelCheck {

std::string_view CheckName(Check check) {
    switch (check) {
        case Check::Traced: return "hint traced";
        case Check::Ink: return "hint drawn as ink";
        case Check::Nothing: return "nothing drawn";
        case Check::ShortStroke: return "one short far stroke";
        case Check::Solution: return "other solution";
        case Check::Thumbnail: return "thumbnail";
    }
    return "?";
}

// Pending and Problem pass no check, so a run that broke down is never counted as a success, even
// where the level must not be won. The ink check alone asks for three crowns.
bool LevelRun::Passed() const {
    switch (check) {
        case Check::Traced:
        case Check::Solution: return outcome == Outcome::Won;
        case Check::Ink: return outcome == Outcome::Won && crowns == 3;
        case Check::Nothing: return outcome == Outcome::Lost || outcome == Outcome::NoResult;
        // A stroke that never started the pouring proves nothing.
        case Check::ShortStroke: return flowing && (outcome == Outcome::Lost || outcome == Outcome::NoResult);
        // The picture run makes no touch, so it should use up its frames and exit normally without
        // a result.
        case Check::Thumbnail: return outcome == Outcome::NoResult;
    }
    return false;
}

std::string LevelRun::Describe() const {
    switch (outcome) {
        case Outcome::Won: {
            char text[96];
            std::snprintf(text, sizeof text, "won with %d crown(s), ink %.1f", crowns, ink);
            return text;
        }
        case Outcome::Lost:
            return check == Check::ShortStroke && !flowing ? "lost without pouring" : "lost (the attempt failed)";
        case Outcome::NoResult:
            return check == Check::ShortStroke && !flowing ? "the stroke did not start the pouring"
                                                           : "no result within the frame budget";
        case Outcome::Problem: return problem;
        case Outcome::Pending: return "not played";
    }
    return "?";
}

namespace {


// "... verdict after 4.52 s: 45 poured, 20 in the cups, 25 lost"
void ReadVerdict(LevelRun& run, std::string_view line) {
    // The copy starts at the phrase itself because sscanf matches from the beginning, and it is a
    // std::string because a string_view need not end in a null character.
    const auto at = line.find("verdict after ");
    if (at == std::string_view::npos) return;
    float seconds = 0;
    int poured = 0, inCups = 0, lost = 0;
    const std::string rest(line.substr(at));
    if (std::sscanf(rest.c_str(), "verdict after %f s: %d poured, %d in the cups, %d lost", &seconds, &poured, &inCups,
                    &lost) == 4) {
        // Stored only when all four numbers were read, so the fields are either all from one line
        // or still -1. The cups count is parsed just to get past it to the lost count.
        run.seconds = seconds;
        run.poured = poured;
        run.lost = lost;
    }
}

void Start(LevelRun& run, const RunnerOptions& options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        run.outcome = Outcome::Problem;
        run.problem = "cannot make a pipe";
        return;
    }
    std::vector<std::string> args = {options.game, "--headless", "--level", std::to_string(run.level), "--seed",
                                     std::to_string(run.seed), "--size", run.size.Text(), "--frames",
                                     std::to_string(run.frames), "--data-dir", (run.folder / "data").string(),
                                     "--assets", options.assets};
    // A thumbnail needs its picture drawn; the other checks need only the printed lines.
    if (run.check != Check::Thumbnail) args.push_back("--no-render");
    args.insert(args.end(), run.extraArgs.begin(), run.extraArgs.end());
    run.pid = fork();
    if (run.pid == 0) {
        // Both output streams go into the one pipe, so error messages end up in the log that Reap
        // quotes from.
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        // These pointers refer to the strings in args, which have to stay unchanged until execv.
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. The status 127 makes Reap report a problem, and _exit
        // avoids flushing output buffers copied from the checker.
        _exit(127);
    }
    // The parent has to give up its write end, or the pipe would never report its end and the run
    // would never be collected.
    close(pipeFds[1]);
    run.output = pipeFds[0];
}

// Takes what the game wrote; a settling line stops the game.
void Take(LevelRun& run, const char* data, std::size_t size) {
    // Scanning resumes at the start of the unfinished last line, so a line split between two reads
    // is seen whole. With "ab\ncd" in the log and "ef\n" arriving, it resumes at index 3 and reads
    // "cdef".
    const auto lastNewline = run.log.rfind('\n');
    const std::size_t scanned = lastNewline == std::string::npos ? 0 : lastNewline + 1;
    run.log.append(data, size);
    bool settled = false;
    for (std::size_t from = scanned, nl; !settled && (nl = run.log.find('\n', from)) != std::string::npos; from = nl + 1)
        settled = ReadLine(run, std::string_view(run.log.data() + from, nl - from));
    if (settled) kill(run.pid, SIGTERM);
}

// The game has closed its output: collect it.
void Reap(LevelRun& run) {
    int status = 0;
    // Waits until the process has really ended, so no zombie is left behind.
    waitpid(run.pid, &status, 0);
    close(run.output);
    // An outcome set by ReadLine stands, so being stopped by SIGTERM after a result does not count
    // as a failure. A normal exit without a result means no verdict came.
    if (run.outcome == Outcome::Pending) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            run.outcome = Outcome::NoResult;
        } else {
            // The game's last words say why (a script it refused, a missing level).
            std::string last = run.log.substr(0, run.log.find_last_not_of('\n') + 1);
            // Trailing newlines are already cut, so this keeps the last line that has text:
            // "a\nb\n" gives "b". An empty log gives an empty string.
            last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
            run.outcome = Outcome::Problem;
            run.problem = "the game stopped (status " + std::to_string(status) + "): " + last.substr(0, 200);
        }
    }
    std::ofstream(run.folder / "game.log") << run.log;
}

}  // namespace

bool ReadLine(LevelRun& run, std::string_view line) {
    ReadVerdict(run, line);
    if (line.find("GameState: Flowing") != std::string_view::npos) run.flowing = true;
    // Both phrases must be on the line, so other output that merely contains " won with " does not
    // settle the run.
    if (const auto at = line.find(" won with "); at != std::string_view::npos && line.find("GameControl: level") != std::string_view::npos) {
        const std::string rest(line.substr(at));
        int crowns = -1;
        float ink = -1;
        // One number is enough: crowns count even if the ink is missing, which then stays -1. If
        // neither can be read the run is still won, but with crowns at -1 it fails the ink check.
        if (std::sscanf(rest.c_str(), " won with %d crowns, ink %f", &crowns, &ink) >= 1) {
            run.crowns = crowns;
            run.ink = ink;
        }
        run.outcome = Outcome::Won;
        return true;
    }
    if (line.find("GameState: End") != std::string_view::npos) {
        run.outcome = Outcome::Lost;
        return true;
    }
    return false;
}

// The active list points into `runs`, so the vector must not grow or shrink during the call. At
// least one job is needed for a game to start.
void RunAll(std::vector<LevelRun>& runs, const RunnerOptions& options) {
    std::size_t next = 0;
    std::vector<LevelRun*> active;
    while (next < runs.size() || !active.empty()) {
        while (next < runs.size() && static_cast<int>(active.size()) < options.jobs) {
            LevelRun& run = runs[next++];
            if (run.outcome != Outcome::Pending) continue;
            Start(run, options);
            // A run whose pipe could not be made is already settled as a problem and has nothing
            // to poll.
            if (run.outcome == Outcome::Pending) active.push_back(&run);
        }
        if (active.empty()) continue;
        std::vector<pollfd> fds;
        for (LevelRun* run : active) fds.push_back({run->output, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
        // Entry i of fds belongs to entry i of active. Going backwards keeps that true, because an
        // erase moves only entries that were already handled.
        for (std::size_t i = fds.size(); i-- > 0;) {
            // A closed pipe may report only POLLHUP, without POLLIN, so that has to lead to the
            // read as well; the read then returns 0 and the run is collected.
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
}

}  // namespace LevelCheck

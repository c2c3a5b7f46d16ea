/*
 * Turns the argument list into an Options value, or into an error text for the first argument that
 * cannot be used. Parse looks each name up in the table built by Flags, works out where its value
 * comes from and hands it to that entry's apply function, which checks it and stores it in the
 * options. Whether a named file or folder exists is not looked at here. Usage holds the help text
 * as a separate string, so a new option has to be added both there and in the table.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <functional>
#include <map>

#include "engine/render/Display.h"

namespace App {
namespace {

// from_chars stops at the first character it cannot use, so the end check makes the whole text
// count: "12x" is refused, as are "", " 12", "+12" and a number too big for int. On failure `out`
// keeps its old value.
bool ParseInt(const std::string& text, int& out, int minimum) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum) return false;
    out = value;
    return true;
}

// Splits at the first lower-case x: "720x1280" gives 720 and 1280, while "720x1280x2" fails
// because "1280x2" is not a number. Each side may be 16 to 16384, both included. The upper limit
// is tested after w and h are stored, so a refused size can still have changed them.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), w, 16) && ParseInt(text.substr(x + 1), h, 16) && w <= 16384 && h <= 16384;
}

// Parsing into an unsigned type refuses a minus sign, and 4294967296 is out of range. `out` is set
// only on success, so an empty optional means no seed was given, which differs from a seed of 0.
bool ParseSeed(const std::string& text, std::optional<std::uint32_t>& out) {
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || text.empty() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// One option of the table. The hint completes the error for a missing or a refused value; options
// without a value leave it empty, as their apply returns the true it has just assigned and so
// cannot fail.
struct Flag {
    bool takesValue;
    std::function<bool(Options&, const std::string&)> apply;  // false: bad value
    const char* valueHint;
};

// Built on the first call and kept for the rest of the run, so references to its entries stay
// valid. The functions capture nothing and write only to the Options they are given.
const std::map<std::string, Flag>& Flags() {
    static const std::map<std::string, Flag> flags = {
        {"--help", {false, [](Options& o, const std::string&) { return o.help = true; }, ""}},
        {"--headless", {false, [](Options& o, const std::string&) { return o.headless = true; }, ""}},
        {"--frames", {true, [](Options& o, const std::string& v) { return ParseInt(v, o.frames, 1); }, "a whole number of at least 1"}},
        {"--data-dir", {true, [](Options& o, const std::string& v) { o.dataDir = v; return !v.empty(); }, "a folder"}},
        {"--assets", {true, [](Options& o, const std::string& v) { o.assetsDir = v; return !v.empty(); }, "a folder"}},
        {"--settings", {true, [](Options& o, const std::string& v) { o.settingsFile = v; return !v.empty(); }, "a file"}},
        {"--size", {true, [](Options& o, const std::string& v) { return ParseSize(v, o.width, o.height); }, "WIDTHxHEIGHT, e.g. 720x1280"}},
        {"--screenshot", {true, [](Options& o, const std::string& v) {
             // Most entries store the value before judging it, so a refused one may remain in the
             // options. Here the file name's format is checked too, which reports a wrong
             // extension before the game starts instead of after its last frame.
             o.screenshot = v;
             return !v.empty() && Engine::Display::ScreenshotFormat(v).has_value();
         }, "a file named .png, .jpg or .jpeg"}},
        {"--script", {true, [](Options& o, const std::string& v) { o.script = v; return !v.empty(); }, "a file"}},
        {"--demo", {true, [](Options& o, const std::string& v) { o.demo = v; return v == "physics" || v == "ui" || v == "ads"; }, "physics, ui or ads"}},
        {"--level", {true, [](Options& o, const std::string& v) { return ParseInt(v, o.level, 1); }, "a level number"}},
        {"--record-hints", {false, [](Options& o, const std::string&) { return o.recordHints = true; }, ""}},
        {"--frame-times", {true, [](Options& o, const std::string& v) { o.frameTimes = v; return !v.empty(); }, "a file"}},
        {"--no-render", {false, [](Options& o, const std::string&) { return o.noRender = true; }, ""}},
        {"--seed", {true, [](Options& o, const std::string& v) { return ParseSeed(v, o.seed); }, "a whole number from 0 to 4294967295"}},
        {"--services", {true, [](Options& o, const std::string& v) {
             if (v != "local" && v != "off") return false;
             o.localServices = v == "local";
             return true;
         }, "local or off"}},
    };
    return flags;
}

}  // namespace

// Stops at the first error, leaving in result.options what was applied so far, so look at
// result.error first. An option given twice is applied twice and the later value wins. --help does
// not end the loop: a bad argument after it is still an error.
ParseResult Parse(const std::vector<std::string>& args) {
    ParseResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b".
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        auto it = Flags().find(name);
        if (it == Flags().end()) {
            result.error = "unknown option '" + args[i] + "' (see --help)";
            return result;
        }
        const Flag& flag = it->second;
        // An inline value counts even when empty: "--data-dir=" does not take the next argument
        // but goes on to apply, which refuses it.
        if (flag.takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                result.error = "option " + name + " needs a value: " + flag.valueHint;
                return result;
            }
            // Moves the loop past the value as well. The next argument is taken as it stands, even
            // if it begins with "--".
            value = args[++i];
        } else if (!flag.takesValue && inlineValue) {
            result.error = "option " + name + " takes no value";
            return result;
        }
        if (!flag.apply(result.options, value)) {
            result.error = "bad value '" + value + "' for " + name + ": expected " + flag.valueHint;
            return result;
        }
    }
    return result;
}

// The defaults quoted here are plain text; the 600 headless frames, for one, are set in
// Application.cpp and must be kept in step by hand.
std::string Usage() {
    return "Usage: inkbloom [options]\n"
           "  --help                 show this text\n"
           "  --headless             run without a window (fixed 60 fps clock, software rendering)\n"
           "  --frames N             stop after N frames (headless default: 600)\n"
           "  --size WxH             screen size in pixels (headless default 720x1280)\n"
           "  --screenshot FILE      save the last frame (.png: PNG; .jpg or .jpeg: JPEG)\n"
           "  --script FILE          replay scripted touches (see docs/input-script.md)\n"
           "  --level N              start straight into level N\n"
           "  --demo physics|ui|ads  open a demo scene instead of the game\n"
           "  --data-dir DIR         user data folder (default $XDG_DATA_HOME/inkbloom)\n"
           "  --assets DIR           resource root (default: the built assets)\n"
           "  --settings FILE        settings document (default: settings.json in the resource root)\n"
           "  --record-hints         the hint recorder writes your strokes into the level maps (level design)\n"
           "  --no-render            with --headless: skip drawing frames (a --screenshot still draws the last)\n"
           "  --frame-times FILE     write each frame's number and wall time in milliseconds (input, step, draw)\n"
           "  --seed N               seed of every random draw (headless default: 1; a window: a new one each run)\n"
           "  --services local|off   local: start the publisher services on a free 127.0.0.1 port and point the\n"
           "                         game at them (files in <data folder>/local-services); off: do not, whatever\n"
           "                         the setting \"services.local\" says\n";
}

}  // namespace App

/*
 * Runs four subcommands that turn level maps into game files, tabulate them, import a finished
 * level back into a map, or compare two templates. RunTiledconv picks the option names a command
 * accepts, Parse sorts the arguments, and the command's function checks that what it needs is
 * present before it touches a file. Data goes from ReadFile through a converter or JSON parser to
 * WriteFile. The helpers print their own problem and return an empty optional or false, so callers
 * only turn that into an exit code. Nothing is shared between the steps except the Options value
 * and the streams passed in.
 */
#include "tiledconv/Tiledconv.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "game/data/JsonTools.h"
#include "tiledconv/LevelConverter.h"
#include "tiledconv/LevelImporter.h"
#include "tiledconv/TemplateCompare.h"

namespace Tiledconv {

namespace {

// Far above any level; a bigger file is not one of ours.
constexpr std::uintmax_t MaxFileBytes = 16u << 20;
// Templates nest objects in objects; eight levels of children is more than any map has.
constexpr int TemplateNesting = 40;

// The size is asked for first, so an oversized file is refused before any of it is loaded. An
// empty file is not an error here: it comes back as an empty string and is left to the parser.
std::optional<std::string> ReadFile(const std::string& path, std::ostream& err) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        err << path << ": map: cannot read the file\n";
        return std::nullopt;
    }
    if (size > MaxFileBytes) {
        err << path << ": map: the file is too large\n";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the input stream, which is in a failed state if the open failed. The string stream is
    // not tested because inserting an empty file marks it failed too.
    if (!in) {
        err << path << ": map: cannot read the file\n";
        return std::nullopt;
    }
    return text.str();
}

// Written beside the target and renamed, so a failed run never leaves half a file.
bool WriteFile(const std::string& path, const std::string& text, std::ostream& err) {
    const std::filesystem::path target(path);
    std::error_code ec;
    // The error code keeps this call from throwing and is not looked at: if the directory is still
    // missing, opening the partial file fails below and is reported there. A bare file name has no
    // parent and skips the step.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    const std::string partial = path + ".partial";
    {
        // The inner block closes the stream before the rename, so buffered text is flushed and no
        // open handle is left on the file being moved.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            err << path << ": cannot write the file\n";
            return false;
        }
    }
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        err << path << ": cannot write the file\n";
        return false;
    }
    return true;
}

// Converts one map file, printing its problem as "file: object: message".
std::optional<ConvertedLevel> Convert(const std::string& path, std::ostream& err) {
    const std::optional<std::string> text = ReadFile(path, err);
    if (!text) return std::nullopt;
    try {
        return ConvertLevel(*text, MapNumberOfFile(path), path);
    } catch (const LevelError& error) {
        // The text of a LevelError already reads "object: message", so only the file is put in
        // front.
        err << path << ": " << error.what() << "\n";
    } catch (const Game::JsonFormatError& error) {
        // The parser's messages already begin with the file.
        const std::string message = error.what();
        // Cuts the path off and puts "map" in as the object: "a.json: bad value" becomes "a.json:
        // map: bad value".
        if (message.rfind(path + ": ", 0) == 0) err << path << ": map" << message.substr(path.size()) << "\n";
        else err << path << ": map: " << message << "\n";
    } catch (const nlohmann::json::exception&) {
        err << path << ": map: unreadable JSON\n";
    }
    return std::nullopt;
}

// Keys in named keep their dashes, as in "--out".
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> named;
};

// Starts at 1 because args[0] is the command. An option takes the next argument as its value
// whatever it looks like, so "--template --hints" stores "--hints" as the template path. A
// repeated option keeps its last value.
std::optional<Options> Parse(const std::vector<std::string>& args, std::initializer_list<const char*> names, std::ostream& err) {
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            options.positional.push_back(arg);
            continue;
        }
        bool known = false;
        for (const char* name : names) known = known || arg == name;
        if (!known || i + 1 >= args.size()) {
            err << "tiledconv: " << (known ? "missing value after " : "unknown option ") << arg << "\n";
            return std::nullopt;
        }
        options.named[arg] = args[++i];
    }
    return options;
}

// Returns the bad usage code so that callers can print and leave in one statement.
int Usage(std::ostream& err) {
    err << "usage: tiledconv build MAP.json --template OUT.json --hints OUT.json [--solutions OUT.json]\n"
           "       tiledconv table --out Level_Item.tsv MAP.json...\n"
           "       tiledconv import --template mapN.json --hints LineN.json --table Level_Item.tsv --out MAP.json\n"
           "       tiledconv compare EXPECTED.json ACTUAL.json\n";
    return 2;
}

// The writes run in order and stop at the first failure; files already written by then stay in
// place.
int Build(const Options& o, std::ostream& err) {
    if (o.positional.size() != 1 || !o.named.contains("--template") || !o.named.contains("--hints")) return Usage(err);
    const std::optional<ConvertedLevel> level = Convert(o.positional[0], err);
    if (!level) return 1;
    // The shipped files are compact (the game reads them, nobody edits them); the maps
    // are what designers read.
    const bool written = WriteFile(o.named.at("--template"), level->mapTemplate.dump() + "\n", err) &&
                         WriteFile(o.named.at("--hints"), level->hints.dump() + "\n", err) &&
                         (!o.named.contains("--solutions") ||
                          WriteFile(o.named.at("--solutions"), level->solutions.dump(2) + "\n", err));
    return written ? 0 : 1;
}

// Goes on after a bad map so that one run reports the problems of all of them, but writes no table
// unless every map converted.
int Table(const Options& o, std::ostream& err) {
    if (o.positional.empty() || !o.named.contains("--out")) return Usage(err);
    std::vector<LevelRow> rows;
    std::vector<std::string> files;
    bool failed = false;
    for (const std::string& path : o.positional) {
        std::optional<ConvertedLevel> level = Convert(path, err);
        if (!level) {
            failed = true;
            continue;
        }
        // rows and files grow together, so the same index means the same map in both.
        rows.push_back(level->row);
        files.push_back(path);
    }
    if (failed) return 1;
    try {
        return WriteFile(o.named.at("--out"), LevelTable(rows, files), err) ? 0 : 1;
    } catch (const std::runtime_error& error) {
        err << error.what() << "\n";
        return 1;
    }
}

// Unlike Convert, prints the parser's message unchanged, without adding an object.
std::optional<nlohmann::json> ReadTemplate(const std::string& path, std::ostream& err) {
    const std::optional<std::string> text = ReadFile(path, err);
    if (!text) return std::nullopt;
    try {
        return Game::JsonTools::ParseDocument(*text, TemplateNesting, path);
    } catch (const Game::JsonFormatError& error) {
        err << error.what() << "\n";
        return std::nullopt;
    }
}

// All three inputs are read before the check, so one run names each unreadable file. Nothing is
// written until the new map has been converted back and compared with the inputs.
int Import(const Options& o, std::ostream& out, std::ostream& err) {
    for (const char* name : {"--template", "--hints", "--table", "--out"}) {
        if (!o.named.contains(name)) return Usage(err);
    }
    if (!o.positional.empty()) return Usage(err);
    const std::string& templatePath = o.named.at("--template");
    const std::optional<nlohmann::json> mapTemplate = ReadTemplate(templatePath, err);
    const std::optional<nlohmann::json> hints = ReadTemplate(o.named.at("--hints"), err);
    const std::optional<std::string> table = ReadFile(o.named.at("--table"), err);
    if (!mapTemplate || !hints || !table) return 1;
    try {
        const int number = MapNumberOfFile(templatePath);
        const LevelRow row = RowOfMap(*table, number);
        const nlohmann::json map = ImportLevel(*mapTemplate, *hints, row);
        const std::string text = Game::TiledLevelMap::Dump(map);
        // The map must give back the level it came from.
        const ConvertedLevel back = ConvertLevel(text, number, o.named.at("--out"));
        std::vector<std::string> differences = CompareTemplates(*mapTemplate, back.mapTemplate);
        for (const std::string& d : CompareTemplates(*hints, back.hints, 0)) differences.push_back("hints " + d);
        // The crowns are compared as CrownText gives them, the other columns by value.
        if (back.row.CrownText() != row.CrownText() || back.row.level != row.level || back.row.unlock != row.unlock ||
            back.row.rewardGold != row.rewardGold || back.row.guide != row.guide) {
            differences.push_back("the table row differs");
        }
        for (const std::string& d : differences) err << templatePath << ": " << d << "\n";
        if (!differences.empty()) return 1;
        if (!WriteFile(o.named.at("--out"), text, err)) return 1;
        out << o.named.at("--out") << ": level " << row.level << " imported\n";
        return 0;
    } catch (const LevelError& error) {
        err << templatePath << ": " << error.what() << "\n";
    } catch (const std::exception& error) {
        err << templatePath << ": " << error.what() << "\n";
    }
    return 1;
}

// Differences are the result and go to out; reading problems go to err. Both end in exit code 1.
int Compare(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 2 || !o.named.empty()) return Usage(err);
    const std::optional<nlohmann::json> a = ReadTemplate(o.positional[0], err);
    const std::optional<nlohmann::json> b = ReadTemplate(o.positional[1], err);
    if (!a || !b) return 1;
    const std::vector<std::string> differences = CompareTemplates(*a, *b);
    for (const std::string& d : differences) out << d << "\n";
    return differences.empty() ? 0 : 1;
}

}  // namespace

// Expects the arguments without the program name. An option that belongs to another command is
// refused as unknown, and compare accepts none.
int RunTiledconv(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return Usage(err);
    const std::string& command = args[0];
    std::optional<Options> options;
    if (command == "build") options = Parse(args, {"--template", "--hints", "--solutions"}, err);
    else if (command == "table") options = Parse(args, {"--out"}, err);
    else if (command == "import") options = Parse(args, {"--template", "--hints", "--table", "--out"}, err);
    else if (command == "compare") options = Parse(args, {}, err);
    else return Usage(err);
    // Parse has already said what is wrong, so the usage text is not printed as well.
    if (!options) return 2;
    if (command == "build") return Build(*options, err);
    if (command == "table") return Table(*options, err);
    if (command == "import") return Import(*options, out, err);
    return Compare(*options, out, err);
}

}  // namespace Tiledconv

/*
 * Runs one command of the table tool and turns its outcome into an exit code. RunTablepack splits
 * the arguments with ParseOptions and hands them to Pack, which parses a source and writes the
 * packed table, or to Dump, which settles the columns first, then reads the packed bytes and
 * prints the rows as JSON. Problems go to the err stream as text; the file helpers tell of failure
 * through their return values. No state is kept between runs, though Dump listens to the engine's
 * log while it reads.
 */
#include "tablepack/Tablepack.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "tablepack/TableDump.h"
#include "tablepack/TablePacker.h"
#include "tablepack/TableSource.h"

namespace Tablepack {
namespace {

namespace fs = std::filesystem;

constexpr int kDone = 0;
constexpr int kBadData = 1;
// Dump also returns this for a table name the game does not have, as the remedy is another option
// and not other data.
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: tablepack pack SRC.tsv OUT.bytes [--table NAME]\n"
    "       tablepack dump FILE.bytes [--table NAME | --schema SRC.tsv]\n";

// Binary mode keeps packed bytes free of line-end translation. An empty file gives an empty
// string; only a failed open or read gives nullopt, so callers must test the optional and not the
// text.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

// Written beside the target and renamed over it, so a failed run never leaves half a table.
bool WriteWholeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    // The result is not looked at here: if the folder is still absent, opening the temporary file
    // fails and that is reported.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".partial";
    {
        // The stream has a block of its own so that it is closed before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temp.string();
            // Closed first because some platforms refuse to delete an open file.
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        // The message is built before the clean-up, since remove overwrites ec.
        error = "cannot write " + path.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

struct Options {
    std::vector<std::string> positional;
    std::optional<std::string> table;
    std::optional<std::string> schema;
};

// Starts at 1 because args[0] is the command. Only the form is checked here; each command decides
// how many positional arguments and which options it accepts.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--table" || arg == "--schema") {
            // The next argument is the value whatever it looks like, and ++i steps over it: "dump
            // a.bytes --table Level" leaves one positional argument. A repeated option keeps its
            // last value.
            if (i + 1 >= args.size()) {
                err << "tablepack: " << arg << " needs a value\n" << kUsage;
                return std::nullopt;
            }
            (arg == "--table" ? options.table : options.schema) = args[++i];
        } else if (arg.starts_with("--")) {
            err << "tablepack: unknown option " << arg << "\n" << kUsage;
            return std::nullopt;
        } else {
            options.positional.push_back(arg);
        }
    }
    return options;
}

// The target is touched only after the whole source has parsed without an issue, so a bad source
// leaves an earlier output as it was.
int Pack(const Options& options, std::ostream& err) {
    if (options.positional.size() != 2 || options.schema) {
        err << kUsage;
        return kBadUsage;
    }
    const fs::path source = options.positional[0];
    const fs::path target = options.positional[1];
    const auto text = ReadWholeFile(source);
    if (!text) {
        err << source.string() << ": cannot read the file\n";
        return kBadData;
    }
    const std::string table = options.table.value_or(TableNameFromPath(source));
    const ParseResult parsed = ParseTableSource(*text, source.string(), table);
    if (!parsed.ok()) {
        for (const auto& issue : parsed.issues) err << issue.ToString() << "\n";
        return kBadData;
    }
    std::string error;
    if (!WriteWholeFile(target, PackTable(parsed.table), error)) {
        err << "tablepack: " << error << "\n";
        return kBadData;
    }
    return kDone;
}

// The columns come from a source's header rows or from the game's schema, never both, which is why
// --table and --schema exclude each other.
int Dump(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.positional.size() != 1 || (options.table && options.schema)) {
        err << kUsage;
        return kBadUsage;
    }
    const fs::path file = options.positional[0];
    std::vector<Column> columns;
    if (options.schema) {
        const auto text = ReadWholeFile(*options.schema);
        if (!text) {
            err << *options.schema << ": cannot read the file\n";
            return kBadData;
        }
        const ParseResult header = ParseTableHeader(*text, *options.schema);
        if (!header.ok()) {
            for (const auto& issue : header.issues) err << issue.ToString() << "\n";
            return kBadData;
        }
        columns = header.table.columns;
    } else {
        const std::string table = options.table.value_or(TableNameFromPath(file));
        const auto* schema = Game::LocalModels::FindTableSchema(table);
        if (!schema) {
            err << "tablepack: " << table << " is not a table of the game; name one with --table or give --schema\n";
            return kBadUsage;
        }
        columns = ColumnsOf(*schema);
    }

    const auto text = ReadWholeFile(file);
    if (!text) {
        err << file.string() << ": cannot read the file\n";
        return kBadData;
    }
    const std::vector<std::uint8_t> bytes(text->begin(), text->end());
    // The reader reports faults through the game's log; pass them on to err.
    const int listener = Engine::Log::AddListener([&err](Engine::LogLevel, const std::string& line) {
        err << line << "\n";
    });
    const DumpResult dump = DumpTable(bytes, columns, file.string());
    // The listener holds a reference to err, so it must be gone before this function returns.
    Engine::Log::RemoveListener(listener);

    // Printed even when the dump is incomplete, so the rows before the fault can still be seen;
    // the exit code then tells the difference.
    out << dump.rows.dump(2) << "\n";
    if (!dump.complete) {
        err << file.string() << ": only " << dump.rows.size() << " complete rows could be read\n";
        return kBadData;
    }
    return kDone;
}

}  // namespace

int RunTablepack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kBadUsage;
    }
    // Options are parsed before the command is looked at, so a bad option is reported first even
    // when the command is unknown too.
    const auto options = ParseOptions(args, err);
    if (!options) return kBadUsage;
    if (args[0] == "pack") return Pack(*options, err);
    if (args[0] == "dump") return Dump(*options, out, err);
    err << "tablepack: unknown command " << args[0] << "\n" << kUsage;
    return kBadUsage;
}

}  // namespace Tablepack

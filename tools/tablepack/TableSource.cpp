/*
 * Parses tab-separated table text into typed rows and collects every problem found with its file,
 * line and column. The text is cut into data lines; the first two give column names and types, and
 * the rest become rows through ParseCell. A bad header, or one that differs from the game's
 * schema, ends the parse before the rows, since their errors would only follow from it. Bad rows
 * are reported and left out while parsing goes on. Size limits are checked here too, so that a
 * problem is tied to its place in the source before PackTable meets it.
 */
#include "tablepack/TableSource.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "game/data/LocalModels/LocalBean.h"
#include "game/data/LocalModels/Utf8.h"
#include "tablepack/DateText.h"

namespace Tablepack {
namespace {

using Game::LocalModels::ColumnTypeName;
using Game::LocalModels::LocalBean;

// text is a view into the source passed to the parser, so that source must outlive the lines and
// the fields cut from them.
struct Line {
    int number;
    std::string_view text;
};

// The data lines (not comments, not blank) with their 1-based line numbers.
std::vector<Line> DataLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // editors' byte-order mark
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        // Counted before any line is skipped, so numbers match an editor: in "#note", "id", "",
        // "int" the data lines are 2 and 4.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // After a final newline the remainder is empty and the loop ends, so no extra line is
        // counted.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Removed before the blank test, so an empty line with a Windows ending is skipped as
        // well.
        if (line.ends_with('\r')) line.remove_suffix(1);
        // The test looks at the first character of the line, so a row whose first cell starts with
        // '#' counts as a comment.
        if (line.empty() || line.front() == '#') continue;
        lines.push_back({number, line});
    }
    return lines;
}

// Tabs have no escape or quoting: n tabs give n + 1 fields, and two tabs in a row enclose an empty
// one, so "a", tab, tab, "b" gives "a", "", "b".
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    return fields;
}

bool IsColumnName(std::string_view name) {
    if (name.empty()) return false;
    // Plain ASCII ranges keep the answer independent of the process locale.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name.front())) return false;
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Parses as 64 bits whatever the column type and narrows afterwards, so 40000 in a short column is
// reported as out of range, with the limits, and not as bad text.
template <ColumnType type>
std::optional<CellValue> ParseInteger(std::string_view text, std::string& error) {
    using T = typename ColumnTraits<type>::Value;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12x" is caught by comparing end.
    // It also takes no leading space or plus sign.
    if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size()) {
        error = Quoted(text) + " is not a whole number";
        return std::nullopt;
    }
    // On overflow from_chars leaves value at 0, which would pass the limit tests, so ec has to be
    // checked too.
    if (ec == std::errc::result_out_of_range || value < std::numeric_limits<T>::min() ||
        value > std::numeric_limits<T>::max()) {
        error = Quoted(text) + " is out of range for " + std::string(ColumnTypeName(type)) + " (" +
                std::to_string(std::numeric_limits<T>::min()) + " to " + std::to_string(std::numeric_limits<T>::max()) +
                ")";
        return std::nullopt;
    }
    return MakeCell<type>(static_cast<T>(value));
}

// std::from_chars reads the C form whatever the process locale: a full stop, no grouping.
template <ColumnType type>
std::optional<CellValue> ParseDecimal(std::string_view text, std::string& error) {
    // Read directly in the column's own type: 1e39 is out of range for a float but fits a double.
    typename ColumnTraits<type>::Value value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size()) {
        error = Quoted(text) + " is not a decimal number";
        // "1,5" stops at the comma and fails the end test, which is where this hint helps.
        if (text.find(',') != std::string_view::npos) error += " (decimal numbers use a full stop, as in 1.5)";
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
        error = Quoted(text) + " is out of range for " + std::string(ColumnTypeName(type));
        return std::nullopt;
    }
    // from_chars accepts "inf" and "nan" as valid input, so they are turned away here.
    if (!std::isfinite(value)) {
        error = Quoted(text) + " is not a finite number";
        return std::nullopt;
    }
    return MakeCell<type>(value);
}

// When ok is false, columns may lack entries or be empty, and its indices need not match the
// fields of the rows.
struct Header {
    bool ok = false;
    std::vector<Column> columns;
    int typeLine = 0;
    std::size_t firstDataLine = 0;  // index into the data lines
};

// Keeps going after a problem so that one run reports as many as possible. issues must be empty on
// entry, because ok is taken from it at the end.
Header ReadHeader(const std::vector<Line>& lines, std::string_view file, std::vector<SourceIssue>& issues) {
    Header header;
    const auto issue = [&](int line, int column, std::string message) {
        issues.push_back({std::string(file), line, column, std::move(message)});
    };
    if (lines.empty()) {
        issue(1, 1, "missing the column-name row");
        return header;
    }
    if (lines.size() < 2) {
        // Points at the line below the names, where the type row belongs.
        issue(lines[0].number + 1, 1, "missing the column-type row under the column names");
        return header;
    }
    const auto names = SplitFields(lines[0].text);
    const auto types = SplitFields(lines[1].text);
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Columns in issues are 1-based field positions, not character offsets.
        const int column = static_cast<int>(i) + 1;
        if (!IsColumnName(names[i])) {
            issue(lines[0].number, column,
                  "column name " + Quoted(names[i]) + " is not a name (letters, digits and '_', not starting with a digit)");
        } else if (!seen.insert(names[i]).second) {
            issue(lines[0].number, column, "column " + Quoted(names[i]) + " appears twice");
        }
    }
    if (types.size() != names.size()) {
        // The first position without a partner: 3 names and 2 types give at = 2, reported as
        // column 3.
        const std::size_t at = std::min(types.size(), names.size());
        issue(lines[1].number, static_cast<int>(at) + 1,
              "the type row has " + std::to_string(types.size()) + " fields for " + std::to_string(names.size()) +
                  " columns");
    }
    for (std::size_t i = 0; i < std::min(names.size(), types.size()); ++i) {
        const auto type = Game::LocalModels::ParseColumnTypeName(types[i]);
        if (!type) {
            issue(lines[1].number, static_cast<int>(i) + 1,
                  "unknown column type " + Quoted(types[i]) +
                      " (int, short, bool, long, float, double, date or string)");
            // Leaving the column out shifts the later ones, but the issue just added makes ok
            // false, so rows are not parsed against them.
            continue;
        }
        header.columns.push_back({std::string(names[i]), *type});
    }
    header.ok = issues.empty();
    header.typeLine = lines[1].number;
    // Entries 0 and 1 of the data lines are the names and the types.
    header.firstDataLine = 2;
    return header;
}

// The header of a game table must be the columns the game reads.
void CheckAgainstGame(const Game::LocalModels::TableSchema& schema, const std::vector<Column>& columns,
                      const std::vector<Line>& lines, std::string_view file, std::vector<SourceIssue>& issues) {
    // Both entries exist because the caller comes here only after ReadHeader has succeeded.
    const int nameLine = lines[0].number;
    const int typeLine = lines[1].number;
    const std::string table(schema.name);
    // Runs to the longer list so that a surplus on either side is seen, but stops at the first
    // such column: 3 source columns against 5 in the schema give one issue, at column 4.
    for (std::size_t i = 0; i < std::max(columns.size(), schema.columns.size()); ++i) {
        const int column = static_cast<int>(i) + 1;
        if (i >= columns.size()) {
            const auto& wanted = schema.columns[i];
            issues.push_back({std::string(file), nameLine, column,
                              "missing column " + Quoted(wanted.name) + " (" + std::string(ColumnTypeName(wanted.type)) +
                                  ") that the game reads from " + table});
            break;
        }
        if (i >= schema.columns.size()) {
            issues.push_back({std::string(file), nameLine, column,
                              "column " + Quoted(columns[i].name) + " is not read by the game: " + table + " has " +
                                  std::to_string(schema.columns.size()) + " columns"});
            break;
        }
        const auto& wanted = schema.columns[i];
        // Compared by position, since packed cells carry no names. The type is checked only when
        // the name fits; otherwise it would be compared with that of another column.
        if (columns[i].name != wanted.name) {
            issues.push_back({std::string(file), nameLine, column,
                              "column " + std::to_string(column) + " of " + table + " is " + Quoted(wanted.name) +
                                  ", not " + Quoted(columns[i].name)});
        } else if (columns[i].type != wanted.type) {
            issues.push_back({std::string(file), typeLine, column,
                              "column " + Quoted(wanted.name) + " is read by the game as " +
                                  std::string(ColumnTypeName(wanted.type)) + ", not " +
                                  std::string(ColumnTypeName(columns[i].type))});
        }
    }
}

}  // namespace

// Gives the form file:line:column: message, as in "items.txt:4:2: ...".
std::string SourceIssue::ToString() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

std::vector<Column> ColumnsOf(const Game::LocalModels::TableSchema& schema) {
    std::vector<Column> columns;
    for (const auto& column : schema.columns) columns.push_back({std::string(column.name), column.type});
    return columns;
}

// On failure the result is empty and error says what is wrong with the text alone; the caller adds
// the file, line and column name.
std::optional<CellValue> ParseCell(std::string_view text, ColumnType type, std::string& error) {
    switch (type) {
        case ColumnType::Int: return ParseInteger<ColumnType::Int>(text, error);
        case ColumnType::Short: return ParseInteger<ColumnType::Short>(text, error);
        case ColumnType::Long: return ParseInteger<ColumnType::Long>(text, error);
        case ColumnType::Float: return ParseDecimal<ColumnType::Float>(text, error);
        case ColumnType::Double: return ParseDecimal<ColumnType::Double>(text, error);
        case ColumnType::Bool:
            // The match is exact, so "True" or a value with a space around it is an error.
            if (text == "1" || text == "true") return MakeCell<ColumnType::Bool>(true);
            if (text == "0" || text == "false") return MakeCell<ColumnType::Bool>(false);
            error = Quoted(text) + " is not a bool (0, 1, true or false)";
            return std::nullopt;
        case ColumnType::Date: {
            const auto millis = ParseDateMillis(text, error);
            if (!millis) return std::nullopt;
            // AppendCell reverses this step. 1970-01-01 has 0 milliseconds and so becomes exactly
            // t19700101.
            return MakeCell<ColumnType::Date>(DateTime{*millis * LocalBean::time_factor + LocalBean::t19700101});
        }
        case ColumnType::String: {
            if (const std::size_t bad = Game::LocalModels::FindInvalidUtf8(text); bad != std::string_view::npos) {
                // bad is a zero-based offset; the message counts bytes from 1.
                error = "the text is not valid UTF-8 (byte " + std::to_string(bad + 1) + ")";
                return std::nullopt;
            }
            // The limit is in bytes, so accented letters count more than once. AppendCell throws
            // on the same limit, but without a source position.
            if (text.size() > LocalBean::maxStringBytes) {
                error = "the text is " + std::to_string(text.size()) + " bytes long; a string holds at most " +
                        std::to_string(LocalBean::maxStringBytes);
                return std::nullopt;
            }
            return MakeCell<ColumnType::String>(std::string(text));
        }
    }
    error = "unknown column type";
    return std::nullopt;
}

// Must agree with what AppendCell writes, as the row limit in ParseTableSource rests on it: "abc"
// counts 2 + 3 = 5 bytes.
std::size_t EncodedSize(const CellValue& cell) {
    switch (CellType(cell)) {
        case ColumnType::Int: return 4;
        case ColumnType::Short: return 2;
        case ColumnType::Bool: return 2;
        case ColumnType::Long: return 8;
        case ColumnType::Float: return 4;
        case ColumnType::Double: return 8;
        case ColumnType::Date: return 8;
        case ColumnType::String: return 2 + std::get<std::string>(cell).size();
    }
    return 0;
}

// Reads the two header rows only and does not compare them with the game's schema. Columns are
// returned even when there are issues, so check those before using the list.
ParseResult ParseTableHeader(std::string_view text, std::string_view file) {
    ParseResult result;
    const auto lines = DataLines(text);
    const Header header = ReadHeader(lines, file, result.issues);
    result.table.columns = header.columns;
    return result;
}

// Good rows are kept even when others fail, so a table that comes back with rows may still be
// incomplete; only an empty issues list means that the whole source was accepted.
ParseResult ParseTableSource(std::string_view text, std::string_view file, std::string_view tableName) {
    ParseResult result;
    result.table.name = std::string(tableName);
    const auto lines = DataLines(text);
    const Header header = ReadHeader(lines, file, result.issues);
    if (!header.ok) return result;
    result.table.columns = header.columns;
    // A table name without a schema is accepted with whatever columns its own header declares.
    if (const auto* schema = Game::LocalModels::FindTableSchema(tableName)) {
        CheckAgainstGame(*schema, header.columns, lines, file, result.issues);
        if (!result.issues.empty()) return result;
    }

    const auto& columns = header.columns;
    for (std::size_t l = header.firstDataLine; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const auto fields = SplitFields(line.text);
        SourceRow row{line.number, {}};
        row.values.reserve(columns.size());
        std::size_t rowBytes = 2;  // the row length field
        bool rowOk = true;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            if (i >= fields.size()) {
                result.issues.push_back({std::string(file), line.number, column,
                                         "missing value for column " + Quoted(columns[i].name) + " (the row has " +
                                             std::to_string(fields.size()) + " of " + std::to_string(columns.size()) +
                                             " fields)"});
                rowOk = false;
                // Once one field is missing, those after it are too, so a single issue covers
                // them.
                break;
            }
            std::string error;
            auto value = ParseCell(fields[i], columns[i].type, error);
            if (!value) {
                result.issues.push_back(
                    {std::string(file), line.number, column, "column " + Quoted(columns[i].name) + ": " + error});
                rowOk = false;
                // A bad value doesn't affect its neighbours, so the remaining cells are still
                // checked.
                continue;
            }
            rowBytes += EncodedSize(*value);
            // Testing rowOk gives this message at most once per row, and not at all after a bad
            // cell, when the total is no longer complete.
            if (rowBytes > kMaxRowBytes && rowOk) {
                result.issues.push_back({std::string(file), line.number, column,
                                         "the row grows past " + std::to_string(kMaxRowBytes) +
                                             " bytes, the most a row can hold"});
                rowOk = false;
            }
            row.values.push_back(std::move(*value));
        }
        // Extra fields give one issue at the first of them: 5 fields for 3 columns are reported at
        // column 4.
        if (fields.size() > columns.size()) {
            result.issues.push_back({std::string(file), line.number, static_cast<int>(columns.size()) + 1,
                                     "the row has " + std::to_string(fields.size()) + " fields for " +
                                         std::to_string(columns.size()) + " columns"});
            rowOk = false;
        }
        if (rowOk) result.table.rows.push_back(std::move(row));
    }
    return result;
}

// Only the last extension is dropped: "data/items.txt" gives "items" and "a.b.txt" gives "a.b".
std::string TableNameFromPath(const std::filesystem::path& path) { return path.stem().string(); }

}  // namespace Tablepack

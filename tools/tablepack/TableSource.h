// Table sources (.tsv) as designers write them: tab-separated, first row the column
// names, second row the column types, then one row per record; lines starting with '#'
// and blank lines are skipped. Every cell is checked against its column type; problems
// are reported as "file:row:column: message" with the file's own line and field numbers.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tablepack/CellValue.h"

namespace Tablepack {

struct SourceIssue {
    std::string file;
    int line = 0;    // 1-based line of the source file
    int column = 0;  // 1-based field of that line
    std::string message;
    std::string ToString() const;
};

struct SourceRow {
    int line = 0;
    std::vector<CellValue> values;
};

struct SourceTable {
    std::string name;
    std::vector<Column> columns;
    std::vector<SourceRow> rows;
};

struct ParseResult {
    SourceTable table;
    std::vector<SourceIssue> issues;  // empty when the source is good
    bool ok() const { return issues.empty(); }
};

// The longest row a table can hold: its 16-bit row length counts its own two bytes.
inline constexpr std::size_t kMaxRowBytes = 32767;

// Parses a source. When tableName names one of the game's tables, the header must match
// the columns the game reads, in order and type.
ParseResult ParseTableSource(std::string_view text, std::string_view file, std::string_view tableName);
// Only the two header rows (for dumping a file whose schema lives in a source).
ParseResult ParseTableHeader(std::string_view text, std::string_view file);

// One cell's text as a value of the type; empty with error set when it is not one.
std::optional<CellValue> ParseCell(std::string_view text, ColumnType type, std::string& error);

// Bytes one value takes in a packed row.
std::size_t EncodedSize(const CellValue& cell);

// The table a file stands for: its name without extension ("Level_Item.tsv" -> "Level_Item").
std::string TableNameFromPath(const std::filesystem::path& path);

}  // namespace Tablepack

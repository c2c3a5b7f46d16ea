// Reading a packed table back, as the game reads it, into JSON: one array of objects
// whose keys are the column names in column order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tablepack/SchemaBean.h"

namespace Tablepack {

struct DumpResult {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    bool complete = false;  // false when the reader stopped at a fault (it logs what)
};

// Rows decoded with the game's reader; path names the data in the reader's log lines.
std::vector<std::vector<CellValue>> ReadRows(std::span<const std::uint8_t> bytes, const std::vector<Column>& columns,
                                             std::string_view path, bool& complete);

DumpResult DumpTable(std::span<const std::uint8_t> bytes, const std::vector<Column>& columns, std::string_view path);

// Numbers as numbers (floats in their shortest form), bools as true/false, dates as
// YYYY-MM-DDTHH:MM:SS.fff, strings as text.
nlohmann::ordered_json CellToJson(const CellValue& cell);

}  // namespace Tablepack

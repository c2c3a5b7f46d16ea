// Writes a checked table source in the binary form the game reads: a big-endian row
// count, then per row a 16-bit row length (counting its own two bytes) and the cells.
#pragma once

#include <cstdint>
#include <vector>

#include "tablepack/TableSource.h"

namespace Tablepack {

void AppendCell(std::vector<std::uint8_t>& out, const CellValue& cell);
std::vector<std::uint8_t> PackTable(const SourceTable& table);

}  // namespace Tablepack

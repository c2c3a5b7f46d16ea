/*
 * Serialises a parsed table into big-endian bytes: the row count, then each row behind a length
 * field. PackTable reserves that field, lets AppendCell add the cells one after another, and fills
 * it in once the size is known. Nothing in the output names columns or types, so a reader needs
 * the same columns in the same order. A broken limit throws, and no partial table is returned.
 */
#include "tablepack/TablePacker.h"

#include <bit>
#include <climits>
#include <stdexcept>

namespace Tablepack {

using Game::LocalModels::LocalBean;
namespace {

// U must be unsigned so that the shifts work on plain bits; 0x0102 as 16 bits goes out as 01 02.
template <class U>
void AppendBigEndian(std::vector<std::uint8_t>& out, U value) {
    for (int shift = static_cast<int>(sizeof(U) * 8) - 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

}  // namespace

void AppendCell(std::vector<std::uint8_t>& out, const CellValue& cell) {
    switch (CellType(cell)) {
        case ColumnType::Int:
            AppendBigEndian(out, static_cast<std::uint32_t>(std::get<std::int32_t>(cell)));
            break;
        case ColumnType::Short:
            AppendBigEndian(out, static_cast<std::uint16_t>(std::get<std::int16_t>(cell)));
            break;
        case ColumnType::Bool:
            // A bool takes two bytes, 00 00 or 00 01, and EncodedSize has to count it that way.
            AppendBigEndian(out, static_cast<std::uint16_t>(std::get<bool>(cell) ? 1 : 0));
            break;
        case ColumnType::Long:
            AppendBigEndian(out, static_cast<std::uint64_t>(std::get<std::int64_t>(cell)));
            break;
        case ColumnType::Float:
            AppendBigEndian(out, std::bit_cast<std::uint32_t>(std::get<float>(cell)));
            break;
        case ColumnType::Double:
            AppendBigEndian(out, std::bit_cast<std::uint64_t>(std::get<double>(cell)));
            break;
        case ColumnType::Date: {
            const auto ticks = std::get<DateTime>(cell).ticks;
            const std::int64_t millis = (ticks - LocalBean::t19700101) / LocalBean::time_factor;
            AppendBigEndian(out, static_cast<std::uint64_t>(millis));
            break;
        }
        case ColumnType::String: {
            const auto& text = std::get<std::string>(cell);
            if (text.size() > LocalBean::maxStringBytes) throw std::length_error("string too long for a table cell");
            // For "abc" the length is 5, so the cell is 00 05 61 62 63.
            AppendBigEndian(out, static_cast<std::uint16_t>(text.size() + 2));  // counts its own two bytes
            out.insert(out.end(), text.begin(), text.end());
            break;
        }
    }
}

std::vector<std::uint8_t> PackTable(const SourceTable& table) {
    if (table.rows.size() > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("too many rows for a table");
    std::vector<std::uint8_t> out;
    AppendBigEndian(out, static_cast<std::uint32_t>(table.rows.size()));
    for (const auto& row : table.rows) {
        // An index rather than a pointer, because appending cells can reallocate the buffer.
        const std::size_t start = out.size();
        AppendBigEndian(out, std::uint16_t{0});  // row length, filled in below
        for (const auto& cell : row.values) AppendCell(out, cell);
        const std::size_t length = out.size() - start;
        // An int and the string "abc" give 2 + 4 + 5 = 11, stored as 00 0B.
        if (length > kMaxRowBytes) throw std::length_error("row too long for a table");
        out[start] = static_cast<std::uint8_t>(length >> 8);
        out[start + 1] = static_cast<std::uint8_t>(length);
    }
    return out;
}

}  // namespace Tablepack

// One value of a table cell, typed by its column: the alternative index is the
// ColumnType, so a cell read back by the game's readers compares equal to the packed one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "game/data/LocalModels/LocalBean.h"
#include "game/data/LocalModels/TableSchemas.h"

namespace Tablepack {

using Game::LocalModels::ColumnSchema;
using Game::LocalModels::ColumnTraits;
using Game::LocalModels::ColumnType;
using Game::LocalModels::DateTime;

using CellValue = std::variant<std::int32_t, std::int16_t, bool, std::int64_t, float, double, DateTime, std::string>;

template <ColumnType type>
inline constexpr bool kCellMatchesReader =
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(type), CellValue>,
                   typename ColumnTraits<type>::Value>;
static_assert(kCellMatchesReader<ColumnType::Int> && kCellMatchesReader<ColumnType::Short> &&
              kCellMatchesReader<ColumnType::Bool> && kCellMatchesReader<ColumnType::Long> &&
              kCellMatchesReader<ColumnType::Float> && kCellMatchesReader<ColumnType::Double> &&
              kCellMatchesReader<ColumnType::Date> && kCellMatchesReader<ColumnType::String>);
static_assert(std::variant_size_v<CellValue> == static_cast<std::size_t>(ColumnType::String) + 1);

inline ColumnType CellType(const CellValue& cell) { return static_cast<ColumnType>(cell.index()); }

template <ColumnType type>
CellValue MakeCell(typename ColumnTraits<type>::Value value) {
    return CellValue(std::in_place_index<static_cast<std::size_t>(type)>, std::move(value));
}

// A column of a table source (names are owned, unlike the game's built-in schemas).
struct Column {
    std::string name;
    ColumnType type;
    friend bool operator==(const Column&, const Column&) = default;
};

std::vector<Column> ColumnsOf(const Game::LocalModels::TableSchema& schema);

}  // namespace Tablepack

/*
 * Expands the column lists into constant arrays that can be searched at run time by table name,
 * and translates column types to and from their text names. All results refer to static data, so
 * callers may keep them.
 */
#include "game/data/LocalModels/TableSchemas.h"

#include <array>

namespace Game::LocalModels {
namespace {

#define INKBLOOM_SCHEMA_COLUMN(type, name) ColumnSchema{#name, ColumnType::type},
#define INKBLOOM_SCHEMA_COLUMNS(table) \
    constexpr ColumnSchema table##Columns[] = {INKBLOOM_COLUMNS_##table(INKBLOOM_SCHEMA_COLUMN)};
// Has to come before kTables, whose entries refer to these arrays by name.
INKBLOOM_CONFIG_TABLES(INKBLOOM_SCHEMA_COLUMNS)
#undef INKBLOOM_SCHEMA_COLUMNS
#undef INKBLOOM_SCHEMA_COLUMN

#define INKBLOOM_SCHEMA_TABLE(table) TableSchema{#table, table##Columns},
constexpr TableSchema kTables[] = {INKBLOOM_CONFIG_TABLES(INKBLOOM_SCHEMA_TABLE)};
#undef INKBLOOM_SCHEMA_TABLE

struct TypeName {
    ColumnType type;
    std::string_view name;
};
// Both lookup directions scan this one list, so a name and its type cannot drift apart.
constexpr std::array<TypeName, 8> kTypeNames{{
    {ColumnType::Int, "int"},
    {ColumnType::Short, "short"},
    {ColumnType::Bool, "bool"},
    {ColumnType::Long, "long"},
    {ColumnType::Float, "float"},
    {ColumnType::Double, "double"},
    {ColumnType::Date, "date"},
    {ColumnType::String, "string"},
}};

}  // namespace

std::string_view ColumnTypeName(ColumnType type) {
    for (const auto& entry : kTypeNames) {
        if (entry.type == type) return entry.name;
    }
    return "?";
}

// The match is exact, including case: "int" gives Int, while "Int" gives nullopt.
std::optional<ColumnType> ParseColumnTypeName(std::string_view name) {
    for (const auto& entry : kTypeNames) {
        if (entry.name == name) return entry.type;
    }
    return std::nullopt;
}

std::span<const TableSchema> AllTableSchemas() { return kTables; }

// Returns nullptr for an unknown name, so callers must check before use.
const TableSchema* FindTableSchema(std::string_view tableName) {
    for (const auto& table : kTables) {
        if (table.name == tableName) return &table;
    }
    return nullptr;
}

}  // namespace Game::LocalModels

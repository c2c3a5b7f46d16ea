// The column lists of every config table, in file order. This one list feeds both the
// game's row classes (Beans.h) and the table packer (tools/tablepack), so the packed
// files and the reader can never disagree about a column.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Game::LocalModels {

// One entry per column encoding of the binary format. The text names (ColumnTypeName)
// are the type names written in the second row of a table source (.tsv).
enum class ColumnType : std::uint8_t { Int, Short, Bool, Long, Float, Double, Date, String };

struct ColumnSchema {
    std::string_view name;
    ColumnType type;
};

struct TableSchema {
    std::string_view name;  // also the file name under "Pack/ExcelData/"
    std::span<const ColumnSchema> columns;
};

std::string_view ColumnTypeName(ColumnType type);
std::optional<ColumnType> ParseColumnTypeName(std::string_view name);

// All nine tables; the six that the game loads come first.
std::span<const TableSchema> AllTableSchemas();
const TableSchema* FindTableSchema(std::string_view tableName);

}  // namespace Game::LocalModels

// COLUMN(type, name): type is a ColumnType enumerator, name the column (and getter) name.
#define INKBLOOM_COLUMNS_Level_Item(COLUMN) \
    COLUMN(Int, ID)                         \
    COLUMN(Int, Level)                      \
    COLUMN(Int, Map)                        \
    COLUMN(Int, UnlockPreposition)          \
    COLUMN(Int, RewardGold)                 \
    COLUMN(String, Crown)                   \
    COLUMN(Int, guide)

#define INKBLOOM_COLUMNS_ItemTemp_Award(COLUMN) \
    COLUMN(Int, ID)                             \
    COLUMN(String, Describe)                    \
    COLUMN(Int, Type)                           \
    COLUMN(String, Name)                        \
    COLUMN(String, Icon)                        \
    COLUMN(Int, IsNormar)

#define INKBLOOM_COLUMNS_Shop_Shop(COLUMN) \
    COLUMN(Int, ID)                        \
    COLUMN(Int, ItemId)                    \
    COLUMN(Int, Type)                      \
    COLUMN(Int, Price)

#define INKBLOOM_COLUMNS_Turntable_Award(COLUMN) \
    COLUMN(Int, ID)                              \
    COLUMN(String, Describe)                     \
    COLUMN(Int, Type)                            \
    COLUMN(String, Name)                         \
    COLUMN(String, Icon)                         \
    COLUMN(Int, power)                           \
    COLUMN(Int, num)

#define INKBLOOM_COLUMNS_VideoReward_Gold(COLUMN) \
    COLUMN(Int, ID)                               \
    COLUMN(Int, Gold)                             \
    COLUMN(Int, Probability)

#define INKBLOOM_COLUMNS_VideoReward_Item(COLUMN) \
    COLUMN(Int, ID)                               \
    COLUMN(Int, ItemId)                           \
    COLUMN(Int, Probability)

// Defined like the others but not loaded by the game.
#define INKBLOOM_COLUMNS_Item_Award(COLUMN) \
    COLUMN(Int, ID)                         \
    COLUMN(String, describe)                \
    COLUMN(Int, type)                       \
    COLUMN(String, name)                    \
    COLUMN(Int, nameIndex)                  \
    COLUMN(String, icon)

#define INKBLOOM_COLUMNS_Item_Type(COLUMN) \
    COLUMN(Int, ID)                        \
    COLUMN(String, describe)               \
    COLUMN(Int, AwardType)                 \
    COLUMN(Int, descIndex)

#define INKBLOOM_COLUMNS_ItemTemp_Type(COLUMN) \
    COLUMN(Int, ID)                            \
    COLUMN(String, describe)                   \
    COLUMN(Int, AwardType)                     \
    COLUMN(Int, descIndex)

// TABLE(name) for every table.
#define INKBLOOM_CONFIG_TABLES(TABLE) \
    TABLE(Level_Item)                 \
    TABLE(ItemTemp_Award)             \
    TABLE(Shop_Shop)                  \
    TABLE(Turntable_Award)            \
    TABLE(VideoReward_Gold)           \
    TABLE(VideoReward_Item)           \
    TABLE(Item_Award)                 \
    TABLE(Item_Type)                  \
    TABLE(ItemTemp_Type)

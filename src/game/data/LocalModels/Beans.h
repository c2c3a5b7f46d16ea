// One immutable row class per config table, generated from the column lists in
// TableSchemas.h. Each column is a read-only getter named like the column
// (Level_Item::Crown(), Shop_Shop::Price(), ...). data_file is the table's file name,
// which is the class name itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/data/LocalModels/LocalBean.h"
#include "game/data/LocalModels/TableSchemas.h"

namespace Game::LocalModels::Bean {

// Only the eight encodings with a ColumnTraits specialization resolve here, so a new ColumnType
// without one fails to compile instead of being misread.
template <ColumnType type>
using ColumnValue = typename ColumnTraits<type>::Value;
// Strings by reference, numbers by value.
template <ColumnType type>
using ColumnResult = std::conditional_t<type == ColumnType::String, const std::string&, ColumnValue<type>>;

// A String getter hands out a reference into the row, so it stays valid only while the row lives;
// keep the row's shared_ptr or copy the text.
#define INKBLOOM_BEAN_GETTER(type, name) \
    ColumnResult<ColumnType::type> name() const { return columns.name; }
// Each Read moves the shared cursor by its column's width, so the order of the column list is the
// file layout. A Shop_Shop row, four Int columns, takes 2 + 4 * 4 = 18 bytes with its row length.
#define INKBLOOM_BEAN_READ(type, name) columns.name = ColumnTraits<ColumnType::type>::Read(*this);
// The braces zero the numbers, so a row that has not been read yet, such as the one used as a
// builder, holds defined values.
#define INKBLOOM_BEAN_FIELD(type, name) ColumnValue<ColumnType::type> name{};

// The row class is also its own factory: createBean on an empty row makes the next empty row. The
// fields sit in a nested struct because each getter has the same name as its field. readImpl has
// no failure result of its own; a bad column leaves it through TableReadError, so a partly filled
// row never reaches the caller as a success.
#define INKBLOOM_DECLARE_BEAN(table)                                                                 \
    class table final : public LocalBean {                                                           \
    public:                                                                                          \
        static constexpr std::string_view data_file = #table;                                        \
        std::string_view GetFilename() const override { return data_file; }                          \
        std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<table>(); } \
        INKBLOOM_COLUMNS_##table(INKBLOOM_BEAN_GETTER)                                               \
                                                                                                     \
    protected:                                                                                       \
        bool readImpl() override {                                                                   \
            INKBLOOM_COLUMNS_##table(INKBLOOM_BEAN_READ) return true;                                \
        }                                                                                            \
                                                                                                     \
    private:                                                                                         \
        struct Columns {                                                                             \
            INKBLOOM_COLUMNS_##table(INKBLOOM_BEAN_FIELD)                                            \
        };                                                                                           \
        Columns columns;                                                                             \
    };

// A table added to INKBLOOM_CONFIG_TABLES also needs an INKBLOOM_COLUMNS_ list of the same name,
// or this expansion does not compile.
INKBLOOM_CONFIG_TABLES(INKBLOOM_DECLARE_BEAN)

#undef INKBLOOM_DECLARE_BEAN
#undef INKBLOOM_BEAN_FIELD
#undef INKBLOOM_BEAN_READ
#undef INKBLOOM_BEAN_GETTER

}  // namespace Game::LocalModels::Bean

/*
 * Decodes packed table bytes into typed rows and turns those into JSON objects. DumpTable passes
 * the columns to ReadRows, which hands the game's reader a SchemaBean as a pattern and collects
 * the values of each bean delivered; CellToJson then converts cell by cell. Rows delivered before
 * a fault are kept, so callers have to look at complete as well.
 */
#include "tablepack/TableDump.h"

#include <charconv>
#include <cmath>

#include "game/data/LocalModels/LocalModel.h"
#include "tablepack/DateText.h"

namespace Tablepack {

std::vector<std::vector<CellValue>> ReadRows(std::span<const std::uint8_t> bytes, const std::vector<Column>& columns,
                                             std::string_view path, bool& complete) {
    std::vector<std::vector<CellValue>> rows;
    const SchemaBean builder(std::string(path), std::make_shared<const std::vector<Column>>(columns));
    complete = Game::LocalModels::LocalModelBase::ReadBeans(
        bytes, builder, path, [&rows](std::unique_ptr<Game::LocalModels::LocalBean> bean) {
            // The bean is destroyed when this callback returns, so its values are copied out. The
            // cast requires that the bean was made by SchemaBean::createBean.
            rows.push_back(static_cast<const SchemaBean&>(*bean).Values());
        });
    return rows;
}

nlohmann::ordered_json CellToJson(const CellValue& cell) {
    switch (CellType(cell)) {
        case ColumnType::Int: return std::get<std::int32_t>(cell);
        case ColumnType::Short: return std::get<std::int16_t>(cell);
        case ColumnType::Bool: return std::get<bool>(cell);
        case ColumnType::Long: return std::get<std::int64_t>(cell);
        case ColumnType::Float: {
            const float value = std::get<float>(cell);
            // JSON has no notation for NaN or infinity, so these become null.
            if (!std::isfinite(value)) return nullptr;
            // The shortest text that reads back as this float, held as the double it
            // spells, so 0.1f prints as 0.1 rather than 0.10000000149011612.
            char text[32];
            // to_chars adds no closing null; written.ptr marks the end for reading the text back.
            const auto written = std::to_chars(text, text + sizeof text, value);
            double spelled = 0;
            std::from_chars(text, written.ptr, spelled);
            return spelled;
        }
        case ColumnType::Double: {
            const double value = std::get<double>(cell);
            if (!std::isfinite(value)) return nullptr;
            return value;
        }
        case ColumnType::Date: return FormatDateTicks(std::get<DateTime>(cell).ticks);
        case ColumnType::String: return std::get<std::string>(cell);
    }
    return nullptr;
}

DumpResult DumpTable(std::span<const std::uint8_t> bytes, const std::vector<Column>& columns, std::string_view path) {
    DumpResult result;
    const auto rows = ReadRows(bytes, columns, path, result.complete);
    for (const auto& row : rows) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // Column names must differ, as a repeated key would overwrite the earlier value. row[i]
        // exists because readImpl stores one value per column.
        for (std::size_t i = 0; i < columns.size(); ++i) object[columns[i].name] = CellToJson(row[i]);
        result.rows.push_back(std::move(object));
    }
    return result;
}

}  // namespace Tablepack

/*
 * Reads a table row whose columns are known only at run time. For each column readImpl asks
 * ReadCell for a value, and ReadCell picks the matching compile-time reader; the results stay in
 * values until the next read. Beans made by createBean share one column list.
 */
#include "tablepack/SchemaBean.h"

namespace Tablepack {

CellValue ReadCell(Game::LocalModels::LocalBean& bean, ColumnType type) {
    // ColumnTraits needs its type as a template argument, so the run-time value is mapped to a
    // constant here.
    switch (type) {
        case ColumnType::Int: return MakeCell<ColumnType::Int>(ColumnTraits<ColumnType::Int>::Read(bean));
        case ColumnType::Short: return MakeCell<ColumnType::Short>(ColumnTraits<ColumnType::Short>::Read(bean));
        case ColumnType::Bool: return MakeCell<ColumnType::Bool>(ColumnTraits<ColumnType::Bool>::Read(bean));
        case ColumnType::Long: return MakeCell<ColumnType::Long>(ColumnTraits<ColumnType::Long>::Read(bean));
        case ColumnType::Float: return MakeCell<ColumnType::Float>(ColumnTraits<ColumnType::Float>::Read(bean));
        case ColumnType::Double: return MakeCell<ColumnType::Double>(ColumnTraits<ColumnType::Double>::Read(bean));
        case ColumnType::Date: return MakeCell<ColumnType::Date>(ColumnTraits<ColumnType::Date>::Read(bean));
        case ColumnType::String: return MakeCell<ColumnType::String>(ColumnTraits<ColumnType::String>::Read(bean));
    }
    throw Game::LocalModels::TableReadError("unknown column type");
}

// columns must not be null, since readImpl dereferences it.
SchemaBean::SchemaBean(std::string fileName, std::shared_ptr<const std::vector<Column>> columns)
    : fileName(std::move(fileName)), columns(std::move(columns)) {}

std::unique_ptr<Game::LocalModels::LocalBean> SchemaBean::createBean() const {
    return std::make_unique<SchemaBean>(fileName, columns);
}

bool SchemaBean::readImpl() {
    values.clear();
    values.reserve(columns->size());
    // The reads must follow column order, because a packed row is a plain sequence of cells with
    // no column markers.
    for (const auto& column : *columns) values.push_back(ReadCell(*this, column.type));
    return true;
}

}  // namespace Tablepack

// A row of any table, read column by column with the game's own readers from a schema
// given at run time. The dump uses it so that it prints exactly what the game reads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tablepack/CellValue.h"

namespace Tablepack {

// One column value read with the reader of its type.
CellValue ReadCell(Game::LocalModels::LocalBean& bean, ColumnType type);

class SchemaBean final : public Game::LocalModels::LocalBean {
public:
    SchemaBean(std::string fileName, std::shared_ptr<const std::vector<Column>> columns);

    std::string_view GetFilename() const override { return fileName; }
    std::unique_ptr<LocalBean> createBean() const override;

    const std::vector<CellValue>& Values() const { return values; }

protected:
    bool readImpl() override;

private:
    std::string fileName;
    std::shared_ptr<const std::vector<Column>> columns;
    std::vector<CellValue> values;
};

}  // namespace Tablepack

// The concrete loader of each table: rows keyed by their ID column. Level_ItemModelImpl,
// ItemTemp_AwardModelImpl, ... are all this one template over the table's row class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/data/LocalModels/Beans.h"
#include "game/data/LocalModels/LocalModel.h"

namespace Game::LocalModels::ModelImpl {

template <class Row>
class TableModelImpl final : public LocalModel<Row, std::int32_t> {
public:
    TableModelImpl() { this->initialise(); }

protected:
    // A fresh, empty row serves as the builder: it names the file and makes the rows.
    std::unique_ptr<BeanBuilder> GetBuilder() const override { return std::make_unique<Row>(); }
    std::int32_t GetBeanKey(const Row& bean) const override { return bean.ID(); }
    std::string GetClassName() const override {
        return "LocalModels.ModelImpl." + std::string(Row::data_file) + "ModelImpl";
    }
};

#define INKBLOOM_DECLARE_MODEL_IMPL(table) using table##ModelImpl = TableModelImpl<Bean::table>;
INKBLOOM_CONFIG_TABLES(INKBLOOM_DECLARE_MODEL_IMPL)
#undef INKBLOOM_DECLARE_MODEL_IMPL

}  // namespace Game::LocalModels::ModelImpl

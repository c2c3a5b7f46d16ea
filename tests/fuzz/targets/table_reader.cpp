// The packed config tables (Pack/ExcelData/*.bytes): the same bytes read as every table
// the game has, the way the table loaders read them.
#include <memory>
#include <span>

#include "fuzz/FuzzInput.h"
#include "game/data/LocalModels/Beans.h"
#include "game/data/LocalModels/LocalModel.h"

namespace {
void ReadAs(const Game::LocalModels::BeanBuilder& builder, std::span<const std::uint8_t> bytes) {
    int rows = 0;
    (void)Game::LocalModels::LocalModelBase::ReadBeans(bytes, builder, "fuzz",
                                                        [&rows](std::unique_ptr<Game::LocalModels::LocalBean>) { ++rows; });
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
#define INKBLOOM_FUZZ_READ_AS(table) ReadAs(Game::LocalModels::Bean::table(), bytes);
    INKBLOOM_CONFIG_TABLES(INKBLOOM_FUZZ_READ_AS)
#undef INKBLOOM_FUZZ_READ_AS
    return 0;
}

// One collectable (flower, water colour, pen or lucky-wheel prize) with the player's
// ownership, which is persisted, and whether it is the one in use for its kind, which
// is rebuilt from the kind's stored selection at every start.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/core/GameTypes.h"
#include "game/data/LocalModels/Beans.h"

namespace Game {

class ItemTempData {
public:
    using Row = LocalModels::Bean::ItemTemp_Award;

    // Reads ownership (writing it back, so the key exists from the first run on) and the
    // kind's selection; on a fresh install the kind's default item becomes owned and
    // selected and its ID is stored as the kind's selection.
    explicit ItemTempData(std::shared_ptr<const Row> row);

    // The stored selection key of a kind; empty for kinds that are never selected.
    static std::string_view SelectionKey(ItemTempType type);

    const Row& Data() const { return *data; }
    const std::shared_ptr<const Row>& DataPtr() const { return data; }
    ItemTempType Type() const { return type; }

    bool IsSelect() const { return isSelect; }
    // Memory only: the shop writes the kind's selection key itself.
    void SetIsSelect(bool value) { isSelect = value; }
    bool IsHave() const { return isHave; }
    // Persists under "Player_IsHave_" + ID.
    void SetIsHave(bool value);

    const std::string& IsHaveKey() const { return isHaveKey; }

private:
    std::shared_ptr<const Row> data;
    ItemTempType type;
    bool isSelect = false;
    bool isHave = false;
    std::string isHaveKey;
};

}  // namespace Game

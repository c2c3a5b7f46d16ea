// One row of a list of cells (three levels of the level list, shop items): the row's
// cells in order, set on the row's template.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/ui/ViewItemBase.h"

namespace Game {

class GroupItem : public Engine::Component {
public:
    std::vector<Engine::Ref<ViewItemBase>> mItemList;

    // InitView on every cell, in list order.
    void Init();
};

}  // namespace Game

// Base component of list cells; both operations do nothing here.
#pragma once

#include "engine/Component.h"
#include "game/ui/IViewItemBase.h"

namespace Game {

class ViewItemBase : public Engine::Component, public IViewItemBase {
public:
    void InitView() override {}
    void SetItemData(DataItemBase* /*data*/, int /*itemIndex*/) override {}
};

}  // namespace Game

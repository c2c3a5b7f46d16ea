// The shop cell for a pen: its picture (template
// "Prefabs/UI/UIItem/PenItem"). Everything it does is ShopItemBase's.
#pragma once

#include "game/ui/ShopItemBase.h"

namespace Game {

class PenItem : public ShopItemBase {};

}  // namespace Game

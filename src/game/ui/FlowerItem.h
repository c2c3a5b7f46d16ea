// The shop cell for a flower: its picture (template
// "Prefabs/UI/UIItem/FlowerItem"). Everything it does is ShopItemBase's.
#pragma once

#include "game/ui/ShopItemBase.h"

namespace Game {

class FlowerItem : public ShopItemBase {};

}  // namespace Game

// The shop cell for a water colour: the white drop tinted with the colour (template
// "Prefabs/UI/UIItem/WaterItem"). Everything it does is ShopItemBase's.
#pragma once

#include "game/ui/ShopItemBase.h"

namespace Game {

class WaterItem : public ShopItemBase {};

}  // namespace Game

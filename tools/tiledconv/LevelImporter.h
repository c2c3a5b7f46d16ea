// The one-off move of the hand-made levels into Tiled maps: a map template, its hint file
// and its table row become the level's Tiled map (`tiledconv import`). The result is
// converted straight back and compared with the template field by field, so an import
// that would change the level fails instead.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tiledconv/LevelConverter.h"

namespace Tiledconv {

// Every object of the template must be one of the kinds the converter builds; anything
// else throws LevelError naming the template object.
nlohmann::json ImportLevel(const nlohmann::json& mapTemplate, const nlohmann::json& hints, const LevelRow& row);

// The row of `mapNumber` in a Level_Item table source (tablepack's text form); throws
// std::runtime_error when the table has none or its Crown text is not three limits.
LevelRow RowOfMap(std::string_view tableText, int mapNumber);

}  // namespace Tiledconv

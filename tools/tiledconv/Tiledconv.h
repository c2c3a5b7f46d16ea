// The command line of the level converter:
//   tiledconv build MAP.json --template OUT.json --hints OUT.json
//       one Tiled map -> its map template and hint file (the asset build runs this per map)
//   tiledconv table --out Level_Item.tsv MAP.json...
//       the Level_Item table source from the maps' properties (tablepack packs it)
//   tiledconv import --template mapN.json --hints LineN.json --table Level_Item.tsv --out MAP.json
//       the one-off move of a hand-made level into a Tiled map; refuses when the map
//       would not convert back to the same template
//   tiledconv compare EXPECTED.json ACTUAL.json
//       two templates field by field (numbers within 0.0001)
// Exit codes: 0 done, 1 bad data (each problem printed as "file: object: message"),
// 2 bad usage.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Tiledconv {

int RunTiledconv(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Tiledconv

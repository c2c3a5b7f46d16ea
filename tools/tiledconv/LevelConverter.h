// Turns a level's Tiled map into what the game loads: the map template
// ("Prefabs/Map/map<N>"), the hint file ("Json/LinePrompt/Line<N>") and the level's row
// of the Level_Item table. The object kinds and their properties are described in
// docs/levels.md; every kind builds exactly the object tree the game's obstacles expect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tiledconv/TiledLevel.h"

namespace Tiledconv {

// A Level_Item row, from the map's properties (the map number from its file name).
struct LevelRow {
    int level = 0;
    int map = 0;
    int unlock = 0;
    int rewardGold = 0;
    double crownBudget = 0;
    double crownTwo = 0;
    double crownThree = 0;
    bool guide = false;

    // "1,<budget>;2,<two-crown limit>;3,<three-crown limit>", numbers in their shortest form.
    std::string CrownText() const;
};

struct ConvertedLevel {
    nlohmann::json mapTemplate;
    nlohmann::json hints;
    // {"solutions": [{"name": "A", "lines": [<hint-file lines>]}, ...]}: the designers'
    // other ways to win, for the level checker (not shipped).
    nlohmann::json solutions;
    LevelRow row;
};

// The number N of a file named map<N>.json (any folder); LevelError("map", ...) otherwise.
int MapNumberOfFile(std::string_view path);

// Converts one map; `where` names the file for parser messages. Throws LevelError (an
// object of the map and what is wrong with it) or Game::JsonFormatError (not a map).
ConvertedLevel ConvertLevel(std::string_view text, int mapNumber, std::string_view where);

// The Level_Item table source (tablepack's format) for the rows of every map, sorted by
// level. `files[i]` is the map file of rows[i]: two maps with one level or levels that
// are not numbered 1..n without gaps throw std::runtime_error
// with the whole message, "file: map: message".
std::string LevelTable(const std::vector<LevelRow>& rows, const std::vector<std::string>& files);

// Shortest decimal text of a number, "72.5", "200".
std::string ShortNumber(double value);

}  // namespace Tiledconv

// A level as the designers author it: a Tiled map (JSON) under assets/levels/, named
// map<N>.json for map N (docs/levels.md). The asset build turns it into the map template,
// the hint file and the level's table row (tools/tiledconv); the hint recorder writes the
// strokes drawn in the game back into its hint layer.
//
// Frame: 100 map pixels make one level unit, map y grows downwards, and the level's
// origin sits at the centre of the map, so a 14 x 20 map of 100-pixel tiles spans
// x -7..7 and y -10..10.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace Game {

struct TiledFrame {
    static constexpr double PixelsPerUnit = 100;

    double widthPixels = 0;
    double heightPixels = 0;

    double LevelX(double px) const { return (px - widthPixels / 2) / PixelsPerUnit; }
    double LevelY(double py) const { return (heightPixels / 2 - py) / PixelsPerUnit; }
    double PixelX(double x) const { return widthPixels / 2 + x * PixelsPerUnit; }
    double PixelY(double y) const { return heightPixels / 2 - y * PixelsPerUnit; }

    // The frame of a parsed map: its size in pixels. A map that is infinite, or whose
    // size is missing, not a positive whole number or absurd, throws JsonFormatError
    // starting with `where`.
    static TiledFrame Of(const nlohmann::json& map, std::string_view where);
};

class TiledLevelMap {
public:
    // The object layer whose polylines are the level's hint strokes, in drawing order.
    static constexpr const char* HintLayer = "hints";
    // The object layer of the designers' other solutions: polylines named by the solution
    // they belong to ("A", "B"), which the level checker proves; the game never sees them.
    static constexpr const char* SolutionLayer = "solutions";
    // Layers in groups nest a little; a map deeper than this is refused.
    static constexpr int MaxNesting = 16;

    // Parses a map's text. Text that is not JSON, nests deeper than MaxNesting or is not
    // an object throws JsonFormatError starting with `where` (never quoting the text).
    static nlohmann::json Parse(std::string_view text, std::string_view where);

    // Replaces the objects of the hint layer by one polyline per stroke (level points,
    // in order; strokes with fewer than two points are left out). Every other layer,
    // object and property stays as it was; the layer is added on top when the map has
    // none, and the map's next object id moves past the new strokes.
    static void SetHintStrokes(nlohmann::json& map, const std::vector<std::vector<Engine::Vector2>>& strokes,
                               std::string_view where);

    // The map's text as it is written back: two-space indentation, keys in Tiled's
    // (alphabetical) order, a final line break.
    static std::string Dump(const nlohmann::json& map);
};

}  // namespace Game

// The scripted fingers of the checks (docs/input-script.md), in world units of the level.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LevelRun.h"
#include "engine/Math.h"

namespace LevelCheck {

using Stroke = std::vector<Engine::Vector2>;

// Frames before the first touch: the fade into the level must be over, or the fade's
// overlay takes the touch.
constexpr int kFirstTouchFrame = 120;

// A level's hint strokes, from its hint file; nullopt and a problem when it has none.
std::optional<std::vector<Stroke>> LoadHint(int map, std::string& problem);

// The designers' other solutions of a level (tiledconv's solutions file in `folder`), by
// name; none when the map has none, nullopt and a problem when the file is unreadable.
struct Solution {
    std::string name;
    std::vector<Stroke> strokes;
};
std::optional<std::vector<Solution>> LoadSolutions(const std::filesystem::path& folder, int map, std::string& problem);

// The place for the short stroke: inside the drawing area, as far as can be from the
// map's objects, the paths the liquid leaves the spouts by, and the hint.
Engine::Vector2 FarthestPoint(int map, const std::vector<Stroke>& hint);

// The script of a check, drawing or tracing `strokes` (the hint, or a solution's); false
// with a problem when it cannot be written.
bool WriteCheckScript(const std::filesystem::path& file, Check check, const std::vector<Stroke>& strokes,
                      Engine::Vector2 farPoint, ScreenSize size, std::string& problem);

// The game's settings for the checker's runs: the shipped ones with a hint video that is
// always there and short, so the bought-hint path never waits for a fill and costs a
// second of game time instead of five.
bool WriteCheckSettings(const std::filesystem::path& file, const std::filesystem::path& assets, std::string& problem);

}  // namespace LevelCheck

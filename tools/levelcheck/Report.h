// The designers' report of a checker run (Markdown): per level the ink of its hint
// against the crown limits, how the liquid went, and a picture of the level.
#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "LevelRun.h"

namespace LevelCheck {

struct LevelInfo {
    int level = 0;
    int map = 0;
    std::map<int, float> crownLimits;  // crowns -> ink below which they are earned (1: the budget)
    bool guide = false;
};

// Writes `file`; thumbnails are the Thumbnail runs' pictures, linked relative to it.
bool WriteReport(const std::filesystem::path& file, const std::vector<LevelInfo>& levels,
                 const std::vector<LevelRun>& runs);

}  // namespace LevelCheck

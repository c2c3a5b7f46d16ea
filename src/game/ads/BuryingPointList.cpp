/*
 * Builds per-level event names and decides which levels have them.
 */
#include "game/ads/BuryingPointList.h"

namespace Game {

std::string BuryingPointList::FormatLevel(std::string_view format, int level) {
    std::string text(format);
    // Only the first "{0}" is replaced: level 5 turns "Level_{0}_EnterNum" into
    // "Level_5_EnterNum".
    const auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(level));
    return text;
}

bool BuryingPointList::IsTrackedLevel(int level) { return level == 1 || (level <= 20 && level % 5 == 0); }

}  // namespace Game

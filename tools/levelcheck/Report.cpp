/*
 * Writes the results of all runs as one Markdown table, one row per level. For each level it goes
 * through the whole list of runs, counts the checks passed and gathers the numbers of the hint
 * drawn as ink, then shortens each set of numbers to a single value or a range. It only reads the
 * runs, so they must have been played before.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace LevelCheck {
namespace {

// The 32 characters suit the small figures of the table; snprintf would cut off a longer text.
std::string Fixed(float value, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "4.2" for one value, "4.2-5.1" for a spread, "-" for none.
std::string Spread(std::vector<float> values, int decimals = 1) {
    // The list is taken by value because it is sorted here.
    if (values.empty()) return "-";
    std::sort(values.begin(), values.end());
    const std::string low = Fixed(values.front(), decimals), high = Fixed(values.back(), decimals);
    // The rounded texts are compared, not the numbers, so 4.21 and 4.24 give "4.2" and not
    // "4.2-4.2".
    return low == high ? low : low + "-" + high;
}

// A level without a limit for this number of crowns shows "?", which keeps the cell filled.
std::string Limit(const LevelInfo& level, int crowns) {
    const auto it = level.crownLimits.find(crowns);
    return it == level.crownLimits.end() ? "?" : Fixed(it->second, 0);
}

// "A (2-3 crowns), B (1 crown)"
std::string SolutionsText(const std::map<std::string, std::vector<float>>& crowns) {
    std::string text;
    // The map is ordered by name, so the text does not depend on the order of the runs. Crowns of
    // 2, 3 and 2 give "2-3 crowns", and only an exact "1" takes the singular.
    for (const auto& [name, values] : crowns) {
        const std::string spread = Spread(values, 0);
        text += (text.empty() ? "" : ", ") + name + " (" + spread + (spread == "1" ? " crown)" : " crowns)");
    }
    return text.empty() ? "-" : text;
}

}  // namespace

bool WriteReport(const std::filesystem::path& file, const std::vector<LevelInfo>& levels,
                 const std::vector<LevelRun>& runs) {
    std::ofstream out(file);
    out << "# Levels\n\n"
           "Made by `levelcheck --report`. Every level is played by its hint drawn as ink, by its\n"
           "hint bought and traced, with nothing drawn and with one short stroke far from\n"
           "everything, and by each other solution the designers left in the map, on every seed and\n"
           "phone size of the run. Ink is what the hint costs when\n"
           "drawn; the crown columns are the limits it must stay under (three crowns below the\n"
           "first). Times run from the start of the pouring to the verdict; poured and lost\n"
           "particles are those of the hint drawn as ink (lost: not in a cup at the win).\n\n"
           "| level | picture | hint ink | 3 crowns | 2 crowns | budget | crowns | time to win (s) | poured | lost | "
           "other solutions | checks |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const LevelInfo& level : levels) {
        std::vector<float> ink, seconds, poured, lost, crowns;
        int passed = 0, played = 0;
        std::string thumbnail;
        std::string failed;
        // The other solutions, each with the crowns it earned on its runs.
        std::map<std::string, std::vector<float>> solutionCrowns;
        for (const LevelRun& run : runs) {
            if (run.level != level.level) continue;
            if (run.check == Check::Thumbnail) {
                // Pictures at several sizes follow one another in the same cell. Their paths are
                // made relative to the report's folder so that the links work from there.
                // Thumbnails skip the counting below.
                if (run.Passed())
                    thumbnail += "![level " + std::to_string(level.level) + " at " + run.size.Text() + "](" +
                                 std::filesystem::relative(run.picture, file.parent_path()).string() + ")";
                continue;
            }
            ++played;
            passed += run.Passed();
            // Each failed check is named once, however many seeds and sizes failed. This looks for
            // the name inside the text so far, so it relies on no check's name being part of
            // another's.
            if (!run.Passed() && failed.find(std::string(CheckName(run.check))) == std::string::npos)
                failed += (failed.empty() ? "" : ", ") + std::string(CheckName(run.check));
            // A solution that won no run has no entry here; its failure shows only in the checks
            // column.
            if (run.check == Check::Solution && run.outcome == Outcome::Won)
                solutionCrowns[run.solution].push_back(static_cast<float>(run.crowns));
            // From here on only won ink runs count, so lost attempts do not widen the ranges.
            if (run.check != Check::Ink || run.outcome != Outcome::Won) continue;
            ink.push_back(run.ink);
            crowns.push_back(static_cast<float>(run.crowns));
            // A value of -1 means the game printed no verdict line, and it would otherwise appear
            // as the low end of the range.
            if (run.seconds >= 0) seconds.push_back(run.seconds);
            if (run.poured >= 0) poured.push_back(static_cast<float>(run.poured));
            if (run.lost >= 0) lost.push_back(static_cast<float>(run.lost));
        }
        // The cells must keep the order of the header's twelve columns; the budget column is the
        // limit for one crown.
        out << "| " << level.level << (level.guide ? " (guide)" : "") << " | " << (thumbnail.empty() ? "-" : thumbnail) << " | " << Spread(ink)
            << " | " << Limit(level, 3) << " | " << Limit(level, 2) << " | " << Limit(level, 1) << " | "
            << Spread(crowns, 0) << " | " << Spread(seconds) << " | " << Spread(poured, 0) << " | " << Spread(lost, 0)
            << " | " << SolutionsText(solutionCrowns) << " | " << passed << " of " << played << (failed.empty() ? "" : " (failed: " + failed + ")") << " |\n";
    }
    // False when the file could not be opened or an earlier write failed.
    return static_cast<bool>(out);
}

}  // namespace LevelCheck

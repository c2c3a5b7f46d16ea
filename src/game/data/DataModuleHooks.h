// What the data modules tell parts of the game that sit above them: the flow
// controller's running crown total and hint-line flag, the analytics channel and the
// promotion ranking score. The hooks are a member of the game context
// (GameContext::dataModuleHooks); the flow controller installs its two when it is
// created (and removes them when it goes), the flow start-up (InstallFlowStartup) the
// analytics one. Until then a call without a hook is written to the log at info level
// (the ranking score is then stored under its key directly), so the modules work on
// their own and tests can watch every call.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Game {

struct DataModuleHooks {
    // Add to the flow controller's running crown total (StarNum); gain is above 0.
    std::function<void(int gain)> addStarNum;
    // Clear the flow controller's "hint line bought for this level" flag (isShowPromptLine).
    std::function<void()> clearPromptLine;
    // FlurryTools.FlurryLogEvent(eventId, value, isBranch).
    std::function<void(std::string_view eventId, std::string_view value, bool isBranch)> flurryLogEvent;
    // The promotion container's UpdateRankingScore(score).
    std::function<void(int score)> updateRankingScore;

    // The current game context's hooks.
    static DataModuleHooks& Instance();

    // Callers use these: they route to the hook or write the fallback.
    static void AddStarNum(int gain);
    static void ClearPromptLine();
    static void FlurryLogEvent(std::string_view eventId, std::string_view value, bool isBranch);
    static void UpdateRankingScore(int score);
};

}  // namespace Game

/*
 * Forwards crown, hint-line, analytics and ranking calls to hooks held in the current game
 * context. Each call runs its hook and returns if one is set. Without a hook, the first three only
 * log a line, while the ranking score is stored through PlayerPrefsTools.
 */
#include "game/data/DataModuleHooks.h"

#include <string>

#include "engine/Log.h"
#include "game/core/GameContext.h"
#include "game/data/PlayerPrefsTools.h"

namespace Game {

DataModuleHooks& DataModuleHooks::Instance() { return GameContext::Current().dataModuleHooks; }

void DataModuleHooks::AddStarNum(int gain) {
    // The hook is looked up again on each call, so one installed or cleared later takes effect
    // from the next call.
    if (auto& hook = Instance().addStarNum) {
        hook(gain);
        return;
    }
    Engine::Log::Info("DataModule: no flow controller to add " + std::to_string(gain) + " to the crown total");
}

void DataModuleHooks::ClearPromptLine() {
    if (auto& hook = Instance().clearPromptLine) {
        hook();
        return;
    }
    Engine::Log::Info("DataModule: no flow controller to clear the hint-line flag");
}

void DataModuleHooks::FlurryLogEvent(std::string_view eventId, std::string_view value, bool isBranch) {
    if (auto& hook = Instance().flurryLogEvent) {
        hook(eventId, value, isBranch);
        return;
    }
    Engine::Log::Info("DataModule: no analytics for event " + std::string(eventId) + " = " + std::string(value));
}

void DataModuleHooks::UpdateRankingScore(int score) {
    if (auto& hook = Instance().updateRankingScore) {
        hook(score);
        return;
    }
    // The key is shared with the promotion side; keep it current even before that part runs.
    PlayerPrefsTools::SetData(PlayerPrefsTools::RankingScore, score);
}

}  // namespace Game

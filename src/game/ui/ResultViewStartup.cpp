/*
 * Fills in the hooks that open the score view, the star-up view and the turntable view. The
 * lambdas capture nothing and look up UIManager only when they run, so installing them opens no
 * view.
 */
#include "game/ui/ResultViewStartup.h"

#include "engine/Log.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameControl.h"
#include "game/data/AssetsMgr.h"
#include "game/ui/ScoreView.h"
#include "game/ui/UIManager.h"

namespace Game {

void InstallResultViewStartup() {
    GameControl::ResultViews& results = GameControl::ResultViewHooks();
    results.openScoreView = [](int crowns) {
        // A null result or a view of another type makes the cast give nullptr; the crown count is
        // then dropped.
        auto* view = dynamic_cast<ScoreView*>(UIManager::Instance()->OpenUI(AssetsMgr::ScoreView, GameConfigs::ResourcesPath_UI));
        if (view) view->SetCrownCount(crowns);
    };
    results.openStarUpView = [] {
        if (UIManager::Instance()->OpenUI(AssetsMgr::StarUpView, GameConfigs::ResourcesPath_UI)) return;
        // The win is already recorded with 2 crowns; without the offer the result screen
        // shows them.
        Engine::Log::Warning("StarUpView could not be opened; the score view shows the 2 crowns");
        auto* view = dynamic_cast<ScoreView*>(UIManager::Instance()->OpenUI(AssetsMgr::ScoreView, GameConfigs::ResourcesPath_UI));
        if (view) view->SetCrownCount(2);
    };

    GameApp::Steps().openDebugWheel = [] {
        UIManager::Instance()->OpenUI(AssetsMgr::TurntableView, GameConfigs::ResourcesPath_UI);
    };
}

}  // namespace Game

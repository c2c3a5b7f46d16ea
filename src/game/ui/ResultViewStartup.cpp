#include "game/ui/ResultViewStartup.h"

#include "engine/Log.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameControl.h"
#include "game/data/AssetsMgr.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"
#include "game/ui/ScoreView.h"
#include "game/ui/UIManager.h"

namespace Game {

void InstallResultViewStartup() {
    GameControl::ResultViews& results = GameControl::ResultViewHooks();
    results.openScoreView = [](int crowns) {
        auto* view = dynamic_cast<ScoreView*>(UIManager::Instance()->OpenUI(AssetsMgr::ScoreView, GameConfigs::ResourcesPath_UI));
        if (view) view->SetCrownCount(crowns);
    };
    results.openStarUpView = [] {
        if (UIManager::Instance()->OpenUI(AssetsMgr::StarUpView, GameConfigs::ResourcesPath_UI)) return;
        // The offer records the win when it closes; without it the win must not be lost.
        Engine::Log::Warning("StarUpView could not be opened; the level is recorded with 2 crowns");
        auto* view = dynamic_cast<ScoreView*>(UIManager::Instance()->OpenUI(AssetsMgr::ScoreView, GameConfigs::ResourcesPath_UI));
        if (view) view->SetCrownCount(2);
        if (const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>()) {
            levels->OnLevelPassed(levels->NowSelectLevel(), 2);
        }
    };

    GameApp::Steps().openDebugWheel = [] {
        UIManager::Instance()->OpenUI(AssetsMgr::TurntableView, GameConfigs::ResourcesPath_UI);
    };
}

}  // namespace Game

/*
 * Fills the hook slots of the current GameContext with lambdas, so a context must be current
 * first. The lambdas capture nothing and look up the view, manager or module on each call, so none
 * of these has to exist at installation.
 */
#include "game/core/FlowStartup.h"

#include <memory>
#include <string>
#include <utility>

#include "game/ads/FlurryTools.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameControl.h"
#include "game/core/GameManager.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"
#include "game/liquid/LiquidHooks.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/PlayView.h"
#include "game/ui/TipsView.h"

namespace Game {

void InstallFlowStartup() {
    LiquidHooks::Instance().showOutTime = [](std::function<void()> callBack) {
        // With no play view, or one not open, the result is false and callBack is dropped
        // uncalled; true means the view has taken it over.
        PlayView* view = MediatorMgr::Instance().GetMediator<PlayView>("PlayView");
        if (!view || !view->IsOpened) return false;
        view->OnOutTime(std::move(callBack));
        return true;
    };

    SDKManager::SetToastHook([](const std::string& text) { TipsView::ShowTips(text); });
    SDKManager::SetInterstitialClosedHook([] { GameManager::Instance().ClearGameTimes_Intersti(); });
    // The ad records name the level played (its result view's videos come after the win
    // moved the selection on).
    SDKManager::SetSelectedLevelHook([] {
        // A live GameControl takes precedence; without one the level module's selection is used,
        // or 0 if there is no module.
        if (GameControl::HasInstance()) return GameControl::Instance()->PlayedLevel();
        const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
        return levels ? levels->NowSelectLevel() : 0;
    });

    DataModuleHooks::Instance().flurryLogEvent = [](std::string_view eventId, std::string_view value, bool isBranch) {
        FlurryTools::FlurryLogEvent(std::string(eventId), std::string(value), isBranch);
    };
}

}  // namespace Game

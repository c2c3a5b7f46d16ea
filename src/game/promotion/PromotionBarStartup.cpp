/*
 * Connects the show and hide hooks of two views to whichever promotion bar the scene holds, and
 * creates that bar. The hooks are plain functions that look the manager up on each call, so they
 * can be installed before the bar exists and do nothing while there is none.
 */
#include "game/promotion/PromotionBarStartup.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "game/promotion/PromotionPanelManager.h"
#include "game/ui/ScoreView.h"
#include "game/ui/TurntableView.h"

namespace Game {
namespace {

void ShowBar() {
    if (PromotionPanelManager* bar = PromotionPanelManager::Instance()) bar->ShowAdBar();
}
void HideBar() {
    if (PromotionPanelManager* bar = PromotionPanelManager::Instance()) bar->HindAdBar();
}

}  // namespace

void InstallPromotionBarStartup() {
    ScoreView::Promotion().showAdBar = ShowBar;
    ScoreView::Promotion().hideAdBar = HideBar;
    TurntableView::Promotion().hideAdBar = HideBar;
    TurntableView::Promotion().showAdBar = ShowBar;
}

Engine::GameObject* CreatePromotionPanel(Engine::GameObject& canvas) {
    Engine::GameObject* panel = Engine::Template::Instantiate(PromotionPanelManager::TemplatePath, canvas.transform());
    // A template without the manager component counts as a failure too; its object is destroyed so
    // that no unmanaged panel stays on the canvas.
    if (!panel || !panel->GetComponent<PromotionPanelManager>()) {
        Engine::Log::Error(std::string("Game: no promotion bar (") + PromotionPanelManager::TemplatePath + ")");
        if (panel) Engine::Destroy(panel);
        return nullptr;
    }
    return panel;
}

}  // namespace Game

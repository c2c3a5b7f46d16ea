/*
 * Takes the store's unsaved notice only once a UI root exists, so it isn't used up unseen.
 */
#include "game/data/SaveNotice.h"

#include "engine/PlayerPrefs.h"
#include "game/ui/TipsView.h"
#include "game/ui/UIManager.h"

namespace Game {

void SaveNotice::ShowIfUnsaved() {
    if (!UIManager::HasInstance() || !UIManager::Instance()->root()) return;
    if (Engine::PlayerPrefs::TakeUnsavedNotice()) TipsView::ShowTips(Text);
}

}  // namespace Game

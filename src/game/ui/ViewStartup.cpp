/*
 * Hangs view registration on a start-up step and installs the result view's wiring.
 */
#include "game/ui/ViewStartup.h"

#include "game/core/GameApp.h"
#include "game/ui/ResultViewStartup.h"
#include "game/ui/UIManager.h"

namespace Game {

void InstallViewStartup() {
    // The manager is looked up when the step runs.
    GameApp::Steps().registerViewTypes = [] {
        if (UIManager* manager = UIManager::Instance()) manager->RegisterType();
    };
    InstallResultViewStartup();
}

}  // namespace Game

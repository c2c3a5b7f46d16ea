// Wires the result views and the lucky wheel into the parts that open them: the flow
// controller's result hooks (the score view with the crowns, the crown-upgrade offer)
// and GameApp's debug key D, which opens the wheel. Call once before the scene's
// GameApp is created (InstallViewStartup does).
#pragma once

namespace Game {

void InstallResultViewStartup();

}  // namespace Game

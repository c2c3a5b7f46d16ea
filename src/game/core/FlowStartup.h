// Wires the flow controller, the wallet, the play view and the overlays into the parts
// below them that only know hooks: the emitter's final count (the open play view), the
// ad facade's toast (the tips bubble), its interstitial-closed call (the wallet's play
// counter) and selected level, and the data modules' analytics channel. The controller's
// own hooks (its state, restarting, the crown total and the hint flag) are installed by
// GameControl itself while it lives. Call once before the scene's GameApp is created.
#pragma once

namespace Game {

void InstallFlowStartup();

}  // namespace Game

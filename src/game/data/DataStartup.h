// Wires the data layer into start-up: GameApp's data-module and remote-settings steps,
// and the item module's answer to CommonTools::IsGetAllItem. Call once before the
// scene's GameApp is created.
#pragma once

namespace Game {

void InstallDataStartup();

}  // namespace Game

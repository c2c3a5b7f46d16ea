// Wires the view framework into start-up: GameApp's view-registration step fills the
// view registry and sets the root canvas's reference resolution. Call once before the
// scene's GameApp is created.
#pragma once

namespace Game {

void InstallViewStartup();

}  // namespace Game

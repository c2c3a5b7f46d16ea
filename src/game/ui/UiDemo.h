// The UI demo scene (./play --demo ui): the root canvas and the sample view opened
// through the view framework, laid out for the current screen.
#pragma once

namespace Engine {
class Scene;
}

namespace Game {

void BuildUiDemo(Engine::Scene& scene);

}  // namespace Game

// What the scene holds when the binary starts: the game, or one of the demo scenes.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace Engine {
class Scene;
}

namespace App {

// False with `error` set (one line naming the levels there are) when --level asks for a
// level the level table does not hold. Reads the table from the resource root.
bool CheckStartLevel(const Options& options, std::string& error);

// False with `error` set when the options ask for something that does not exist.
bool SetUpScene(Engine::Scene& scene, const Options& options, std::string& error);

}  // namespace App

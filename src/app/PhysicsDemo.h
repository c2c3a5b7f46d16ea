// `--demo physics`: draw with the mouse; every finished stroke becomes a body of thin
// boxes that falls onto a slope among a few balls. The first thing a person can touch.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {
class LineRenderer;
class Scene;
}  // namespace Engine

namespace App {

class PhysicsDemo : public Engine::Component {
public:
    static void Build(Engine::Scene& scene);

    // Turns a polyline (world points) into a falling body; public for the sample stroke.
    static Engine::GameObject* MakeLineBody(const std::vector<Engine::Vector2>& points);

    void Update() override;

private:
    std::vector<Engine::Vector2> stroke;
    Engine::Ref<Engine::LineRenderer> preview;
};

}  // namespace App

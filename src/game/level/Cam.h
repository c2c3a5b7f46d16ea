// A development aid on a camera: at start it logs the angle between the directions from
// the camera to the bottom-left and bottom-right corners of its view at depth `dis`;
// every frame it works out the frame of the view at that depth (the four corners, for
// development tools to draw; the game itself draws nothing).
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Game {

class Cam : public Engine::Component {
public:
    float dis = 10;

    // Bottom-left, bottom-right, top-right, top-left, in world coordinates.
    const std::array<Engine::Vector3, 4>& Frame() const { return frame; }
    // Degrees between the directions to the two bottom corners.
    float CornerAngle() const;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void UpdateFrame();
    std::array<Engine::Vector3, 4> frame{};
};

}  // namespace Game

// Leaves the world undrawn while an opaque picture covers the whole screen: the loading
// screen's background, the shop's page, the fade at full black. Nobody sees the level
// under them, and on the software renderer drawing it cost more than the view itself.
// Sits on the game camera; after every view has updated, the camera's culling mask is
// cleared while the screen is covered (the camera still clears the screen) and given
// back as soon as any of it shows again.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class Camera;
class GameObject;
class Image;
}  // namespace Engine

namespace Game {

class WorldCover : public Engine::Component {
public:
    // The loading screen, set by the game scene when it makes one.
    Engine::Ref<Engine::GameObject> loadingView;

    // True when the picture is drawn opaque over every pixel of the screen, or over all
    // of it above `below` (the banner's screen rectangle, pixels, y up) when `below`
    // spans the screen's width from its bottom edge up to the picture.
    static bool CoversScreen(const Engine::Image* image, const Engine::Rect& below = {});
    // Whether the world is hidden now.
    bool Covered() const { return covered; }

    void LateUpdate() override;
    void OnDisable() override;

private:
    bool ScreenCovered() const;
    void Show(Engine::Camera& camera);

    Engine::Ref<Engine::Camera> camera;
    bool covered = false;
    std::uint32_t savedMask = 0;
};

}  // namespace Game

// Ties a cup to the flower planted in it: the flower's instance, the sprite that shows the
// player's chosen flower picture, and the flower's blooming animations (the UI tween
// components of the flower template) by group. The cup plays the animations once, when
// it first reaches its target.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UITween.h"

namespace Game {

class ObsCup;

class FlowerInfo {
public:
    Engine::Ref<ObsCup> own;
    Engine::Ref<Engine::GameObject> go;
    Engine::Ref<Engine::SpriteRenderer> picFlowerIcon;
    // Group number -> the flower's tweens of that group, in the order found.
    std::map<int, std::vector<Engine::Ref<Engine::UITween>>> tws;

    // Switches every tween on and restarts it from its beginning.
    void Play();
    // Shows the picture "Texture/" + iconName. Without a "hua (2)" sprite there is no
    // place for it: logged, nothing shown.
    void SetFlowerIcon(std::string_view iconName);
};

}  // namespace Game

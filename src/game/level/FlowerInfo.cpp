/*
 * Works on the tweens and the picture that MapElement collects when it plants a flower, and skips
 * tween references that are empty.
 */
#include "game/level/FlowerInfo.h"

#include <string>

#include "engine/Log.h"
#include "engine/render/Sprite.h"

namespace Game {

// All groups start together: the group number is not used to order or delay them.
void FlowerInfo::Play() {
    for (auto& [group, tweens] : tws) {
        for (auto& tween : tweens) {
            if (!tween) continue;
            tween->SetEnabled(true);
            tween->ResetToBeginning();
        }
    }
}

void FlowerInfo::SetFlowerIcon(std::string_view iconName) {
    if (!picFlowerIcon) {
        Engine::Log::Error("FlowerInfo: the flower has no picture \"hua (2)\" to show " + std::string(iconName));
        return;
    }
    picFlowerIcon->sprite = Engine::Sprite::Load("Texture/" + std::string(iconName));
}

}  // namespace Game

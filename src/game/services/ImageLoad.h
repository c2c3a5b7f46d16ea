// Dresses the rate panel in the game's own art when the panel is created: each picture
// under "Texture/" that exists replaces the template's (CloseButton_Normal on the close
// button, CloseButton_Clicked as its pressed picture, LikeFace, Input_Background on both
// inputs, ...) and untinted; a missing one leaves the template's picture and tint (plain
// shared art, so the panel still reads without its own). Giving a button a pressed
// picture makes that picture its only state picture (Button::SetPressedSprite).
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Button;
class Image;
}  // namespace Engine

namespace RateSystem {

class ImageLoad : public Engine::Component {
public:
    Engine::Ref<Engine::Button> closeButton;
    Engine::Ref<Engine::Button> likeButton;
    Engine::Ref<Engine::Button> dislikeButton;
    Engine::Ref<Engine::Image> likeFace;
    Engine::Ref<Engine::Image> disLikeFace;
    Engine::Ref<Engine::Image> external_BG_Image;
    Engine::Ref<Engine::Image> internal_BG_Image;
    Engine::Ref<Engine::Image> title_BG_Image;
    Engine::Ref<Engine::Image> mail_BG_Image;
    Engine::Ref<Engine::Image> suggestion_BG_Image;

    void Awake() override;
};

}  // namespace RateSystem

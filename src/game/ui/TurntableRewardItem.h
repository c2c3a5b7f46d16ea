// One prize sector of the lucky wheel: its picture and the amount under it.
#pragma once

#include "engine/Object.h"
#include "game/ui/ViewItemBase.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Game {

class TurntableRewardItem : public ViewItemBase {
public:
    // --- set on the template ---
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Text> text;
};

}  // namespace Game

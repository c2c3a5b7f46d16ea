// One cell of the sample view's list: a coloured tile with its number.
#pragma once

#include "engine/Object.h"
#include "game/ui/ViewItemBase.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Game {

class SampleCell : public ViewItemBase {
public:
    Engine::Ref<Engine::Text> lblIndex;
    Engine::Ref<Engine::Image> picIcon;

    // Shows cell number `number` (1-based); its colour and crown follow from it.
    void Show(int number);
    int Number() const { return number; }

private:
    int number = 0;
};

}  // namespace Game

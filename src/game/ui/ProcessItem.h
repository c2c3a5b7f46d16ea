// A progress bar: the bar image grows with the value, along its width (H) or its height
// (V), up to maxValue canvas units at 1. The bar's pivot decides which end stays put.
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Image;
}

namespace Game {

class ProcessItem : public Engine::Component {
public:
    enum class Dir { H = 0, V = 1 };

    Dir dir = Dir::H;
    Engine::Ref<Engine::Image> image_process;
    // The bar's full length, in canvas units.
    float maxValue = 100;

    // p is held within 0 and 1. Without a bar image nothing changes.
    void SetValue(float process);
    float Process() const { return _process; }

private:
    float _process = 0;
};

}  // namespace Game

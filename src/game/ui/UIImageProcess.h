// A bar whose width is its value (held within 0 and 1) times (max - min), its height
// kept. Writing Process sets the value at once; SetProcess(start, end) animates from
// start to end over one second of smoothed frame time. A new bar animates from 0 to 0
// during its first second, so it holds width 0 until then.
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Image;
}

namespace Game {

class UIImageProcess : public Engine::Component {
public:
    float min = 0;
    float max = 0;
    float v = 0;
    float oldV = 0;
    float newV = 0;
    float lerpV = 0;
    float lerpTime = 0;

    // The Process value, written.
    void Process(float value);
    void SetProcess(float start, float end);
    // The image on the same object, found on first use.
    Engine::Image* Image();

    void Update() override;

private:
    void SetWidth();
    Engine::Ref<Engine::Image> _image;
};

}  // namespace Game

// The part of the root canvas the views may use. Sits on the root canvas (UIManager
// makes it with the canvas) and, every frame, fits each view under the canvas (each
// child whose pivot adapter the view framework added) to the canvas less the space a
// showing banner takes: while the ad facade reports a banner at the foot of the
// screen, every view's rectangle starts above it, so no button of a view lies under
// the banner; when the banner hides, the views fill the canvas again. Following the
// canvas each frame also keeps the views fitted after the window changes size.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Game {

class UIViewArea : public Engine::Component {
public:
    // Canvas units kept free at the foot and the head of the canvas.
    struct Reserve {
        float bottom = 0;
        float top = 0;
    };
    // What a banner at `banner` (screen pixels, y up) takes from a screen of that height
    // with `scale` pixels per canvas unit: the strip from the nearer edge to its far side.
    static Reserve ReserveFor(const Engine::Rect& banner, float screenHeight, float scale);

    // The reserve in use now.
    const Reserve& Current() const { return reserve; }
    // Works the reserve out again and fits every view (the view framework calls it for
    // a view it has just attached, so the view's first frame is already in place).
    void Refresh();

    void LateUpdate() override { Refresh(); }
    std::string TypeName() const override { return "UIViewArea"; }

private:
    Reserve reserve;
};

}  // namespace Game

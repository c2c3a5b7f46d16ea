// The star row of the feedback form. Its children are the five stars, each a button
// with a picture; tapping the k-th star (0 first) calls Click(k): stars 0..k turn
// yellow, the rest grey. Score is the number of stars given, 0 before any tap.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Image;
class Sprite;
}  // namespace Engine

namespace RateSystem {

class StarsController : public Engine::Component {
public:
    static constexpr const char* GraySprite = "Texture/star_gray";
    static constexpr const char* YellowSprite = "Texture/star_yellow";

    // The row of the panel that exists (held by the game context).
    static Engine::Ref<StarsController>& Instance();

    void Click(int clickIndex);
    int Score() const { return _score + 1; }
    // The star pictures, in hierarchy order.
    const std::vector<Engine::Ref<Engine::Image>>& Stars() const { return _stars; }

    void Awake() override;

private:
    void Paint(int index, bool yellow);

    std::vector<Engine::Ref<Engine::Image>> _stars;
    std::shared_ptr<Engine::Sprite> _grayStar;
    std::shared_ptr<Engine::Sprite> _yellowStar;
    int _score = -1;
};

}  // namespace RateSystem

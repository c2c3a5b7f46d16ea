// A sponge soaks up the liquid: every particle that touches it (as a trigger or as a
// collision) ends its life, and the first one turns the sponge to the liquid's colour
// through its colour tweens.
#pragma once

#include <vector>

#include "engine/Object.h"
#include "game/level/ObjTween.h"
#include "game/level/ObsBase.h"

namespace Engine {
class Collider2D;
struct Collision2D;
}  // namespace Engine

namespace Game {

class ObsSponge : public ObsBase {
public:
    static constexpr const char* ParticleTag = "DynamicParticle";

    bool isChange = false;
    // Colour tweens of the sponge's pictures (set in the template).
    std::vector<Engine::Ref<ObjTweenColor>> listChange;

    // Clears isChange; each tween will run from its sprite's colour now to the selected
    // water colour.
    void Register() override;

    void OnTriggerEnter2D(Engine::Collider2D* other) override;
    void OnCollisionEnter2D(const Engine::Collision2D& collision) override;

    // The selected water item's colour; white (logged) when the item data is not there.
    static Engine::Color SelectedWaterColor();

private:
    void Soak(Engine::Collider2D* other);
};

}  // namespace Game

/*
 * Keeps the star row of the feedback form. Awake collects the pictures and ties each star's button
 * to Click, which repaints only the stars that change and stores the tapped index; the feedback
 * panel reads the result through Instance and Score.
 */
#include "game/services/StarsController.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/GameContext.h"

namespace RateSystem {

INKBLOOM_REGISTER_COMPONENT(StarsController, nullptr);

Engine::Ref<StarsController>& StarsController::Instance() { return Game::GameContext::Current().ratePanel.stars; }

void StarsController::Awake() {
    Instance() = Engine::Ref<StarsController>(this);
    _grayStar = Engine::Sprite::Load(GraySprite);
    _yellowStar = Engine::Sprite::Load(YellowSprite);
    _stars.clear();
    const Engine::Transform* row = transform();
    for (int i = 0; i < row->ChildCount(); ++i) {
        Engine::GameObject* child = row->GetChild(i)->gameObject();
        auto* picture = child->GetComponent<Engine::Image>();
        if (!picture) continue;
        // Counts pictures, not children: a child without an Image is skipped and leaves no gap in
        // the numbering.
        const int index = static_cast<int>(_stars.size());
        _stars.emplace_back(picture);
        if (auto* button = child->GetComponent<Engine::Button>()) {
            button->onClick.AddListener([this, index] { Click(index); });
        }
    }
}

void StarsController::Paint(int index, bool yellow) {
    if (index < 0 || index >= static_cast<int>(_stars.size())) return;
    if (Engine::Image* star = _stars[static_cast<std::size_t>(index)].Get()) star->sprite = yellow ? _yellowStar : _grayStar;
}

// The score is an index, -1 before the first tap. From 3, a tap on 1 greys stars 1 to 3 and then
// paints 1 yellow again, leaving 0 and 1 lit.
void StarsController::Click(int clickIndex) {
    const int s = _score;
    if (s < clickIndex) {
        for (int i = 0; i <= clickIndex; ++i) Paint(i, true);
    } else {
        for (int i = clickIndex; i <= s; ++i) Paint(i, false);
    }
    _score = clickIndex;
    Paint(clickIndex, true);
}

}  // namespace RateSystem

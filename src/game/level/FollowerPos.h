// Keeps its object at a target's position plus an offset, every frame: the in-world pen
// follows the play view's pen picture.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace Game {

class FollowerPos : public Engine::Component {
public:
    // The last one that started.
    static inline Engine::Ref<FollowerPos> instance;

    Engine::Ref<Engine::Transform> target;
    Engine::Vector3 off;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace Game

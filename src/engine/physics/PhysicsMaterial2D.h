// Surface of a collider: friction (0 ice .. 1 rubber) and bounciness (0 none .. 1 full).
// Shared between colliders through a shared_ptr. Colliders read it when it is assigned
// (to them or to their rigidbody): after changing the values, assign it again.
#pragma once

#include <memory>
#include <string>

namespace Engine {

struct PhysicsMaterial2D {
    std::string name;
    float friction = 0.4f;
    float bounciness = 0.0f;

    static std::shared_ptr<PhysicsMaterial2D> Make(float friction, float bounciness, std::string name = {}) {
        auto m = std::make_shared<PhysicsMaterial2D>();
        m->name = std::move(name);
        m->friction = friction;
        m->bounciness = bounciness;
        return m;
    }
};

}  // namespace Engine

/*
 * Each Update writes the target's position plus the offset to this object's transform. While the
 * target is missing or inactive in the hierarchy, the object stays where it was.
 */
#include "game/level/FollowerPos.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"

namespace Game {

void FollowerPos::Start() { instance = this; }

void FollowerPos::Update() {
    if (!target || !target->gameObject()->ActiveInHierarchy()) return;
    transform()->SetPosition(target->Position() + off);
}

INKBLOOM_REGISTER_COMPONENT(FollowerPos, [](FollowerPos& c, Engine::FieldReader& f) {
    c.off = f.Vector3Value("off", c.off);
    f.ObjectReference("target", [&c](Engine::GameObject* go) { c.target = go ? go->transform() : nullptr; });
});

}  // namespace Game

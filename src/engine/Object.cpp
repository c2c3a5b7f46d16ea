/*
 * Gives each Object a numbered identity and a shared token that outlives it, emptied on
 * destruction.
 */
#include "engine/Object.h"

namespace Engine {
namespace {
int NextInstanceId() {
    static int next = 1;
    return next++;
}
}  // namespace

Object::Object() : life(std::make_shared<LifeToken>()), instanceId(NextInstanceId()) { life->target = this; }

Object::~Object() { life->target = nullptr; }

}  // namespace Engine

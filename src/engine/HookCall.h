// Runs one component hook so that a failing behaviour is reported and the frame goes
// on: one broken component must not stop the game.
#pragma once

#include <exception>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"

namespace Engine {

template <class Fn>
void CallHook(Component* c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(c->TypeName() + "." + hook + " on '" + c->Name() + "' failed: " + e.what());
    } catch (...) {
        Log::Error(c->TypeName() + "." + hook + " on '" + c->Name() + "' failed");
    }
}

}  // namespace Engine

/*
 * Keeps the game-wide table of layer names and converts between names, numbers and bit masks.
 * Lookups and SetLayerName share the one table, and a resolver installed at static initialization
 * lets templates use it too.
 */
#include "engine/physics/LayerMask.h"

#include <array>

#include "engine/Template.h"

namespace Engine {
namespace {
std::array<std::string, LayerMask::LayerCount>& Names() {
    // Built on the first call, so static initializers elsewhere can already use it.
    static std::array<std::string, LayerMask::LayerCount> names = [] {
        std::array<std::string, LayerMask::LayerCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

// Templates write layers by name ("Gas"); they are resolved through this table.
const bool resolverInstalled = [] {
    Template::SetLayerResolver([](std::string_view name) { return LayerMask::NameToLayer(name); });
    return true;
}();
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings; without this check the empty name would match layer 3.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < LayerCount; ++i) {
        // If two layers carry the same name, the lowest number wins.
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LayerCount) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= LayerCount) return false;
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
    return true;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned bits = 0;
    for (std::string_view n : names) {
        const int layer = NameToLayer(n);
        // "Default" and "Water" give 1 | 16 = 17 with the initial names.
        if (layer >= 0) bits |= 1u << layer;
    }
    return static_cast<int>(bits);
}

}  // namespace Engine

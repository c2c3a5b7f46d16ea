// The 32 physics layers of the game, by number and by name. Layer names are one table
// for the whole game (set once at start-up, e.g. SetLayerName(8, "Gas")); templates
// name layers through it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

struct LayerMask {
    static constexpr int LayerCount = 32;

    int value = 0;  // one bit per layer

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}  // NOLINT: masks are passed as plain ints too
    constexpr operator int() const { return value; }  // NOLINT
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < LayerCount && (static_cast<unsigned>(value) & (1u << layer)) != 0;
    }

    // -1 for a name no layer carries (and for the empty name).
    static int NameToLayer(std::string_view name);
    // "" for a layer without a name or out of range.
    static std::string LayerToName(int layer);
    // Names a layer; "" clears it. Out-of-range numbers are refused (false).
    static bool SetLayerName(int layer, std::string name);

    // Bits of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static int GetMask(Names&&... names) {
        return GetMask({std::string_view(names)...});
    }
};

}  // namespace Engine

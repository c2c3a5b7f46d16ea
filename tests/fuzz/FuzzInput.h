// What every fuzz target shares: the input as text, and a quiet log (a target is run
// millions of times; the lines its refusals write would only slow it down).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Log.h"

namespace Fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void QuietLog() {
    Engine::Log::SetEchoToStderr(false);
}

}  // namespace Fuzz

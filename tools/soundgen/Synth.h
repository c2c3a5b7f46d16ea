// Renders a Recipe into 16-bit PCM. Everything is computed from the recipe alone (noise
// from fixed seeds), so the same recipe gives the same bytes on every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "soundgen/Recipe.h"

namespace Soundgen {

struct Audio {
    int channels = 1;
    int sampleRate = kSampleRate;
    std::vector<std::int16_t> samples;  // interleaved when stereo

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Length in sample frames the recipe will produce.
std::size_t FrameCount(const Recipe& recipe);

// Throws std::runtime_error when the result would be silent (nothing to normalise).
Audio Render(const Recipe& recipe);

}  // namespace Soundgen

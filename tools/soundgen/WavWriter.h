// RIFF/WAVE writer for 16-bit PCM, the format the game's audio loader reads directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "soundgen/Synth.h"

namespace Soundgen {

// The complete file: 44-byte header ("RIFF", "fmt " PCM, "data") and little-endian samples.
std::vector<std::uint8_t> EncodeWav(const Audio& audio);

// Writes beside the target and renames, so an interrupted build never leaves a truncated
// sound that looks up to date. Throws std::runtime_error naming the file on failure.
void WriteWavFile(const std::filesystem::path& file, const Audio& audio);

}  // namespace Soundgen

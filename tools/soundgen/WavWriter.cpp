/*
 * Turns rendered audio into a complete WAV file in memory and puts it on disk in one step.
 * EncodeWav builds the bytes through the small Put helpers, which append to one growing vector, so
 * the order of calls is the file layout. WriteWavFile encodes first, writes to a neighbouring
 * partial file and renames it over the target only after the stream has closed without error.
 */
#include "soundgen/WavWriter.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Soundgen {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<std::uint8_t> EncodeWav(const Audio& audio) {
    constexpr std::uint16_t kBits = 16;
    const auto channels = static_cast<std::uint16_t>(audio.channels);
    // Bytes per frame across the channels: stereo gives 2 * 16 / 8 = 4, so at 48000 Hz the byte
    // rate below is 192000.
    const auto blockAlign = static_cast<std::uint16_t>(channels * kBits / 8);
    const auto dataBytes = static_cast<std::uint32_t>(audio.samples.size() * 2);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts what follows this field: the 44-byte header less the 8 bytes of tag and size, plus
    // the samples.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, static_cast<std::uint32_t>(audio.sampleRate));
    Put32(out, static_cast<std::uint32_t>(audio.sampleRate) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, kBits);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (const std::int16_t s : audio.samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

void WriteWavFile(const std::filesystem::path& file, const Audio& audio) {
    const auto bytes = EncodeWav(audio);
    auto partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(file.string() + ": cannot open for writing");
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a full disk shows up in the check below
        // instead of being lost in the destructor.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw std::runtime_error(file.string() + ": write failed");
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error(file.string() + ": cannot replace the file: " + error.message());
    }
}

}  // namespace Soundgen

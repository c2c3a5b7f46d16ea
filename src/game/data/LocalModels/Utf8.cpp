#include "game/data/LocalModels/Utf8.h"

#include <cstdint>

namespace Game::LocalModels {
namespace {

// Length of the well-formed sequence at the start of text, or 0 with `consumed` set to
// the length of its maximal ill-formed prefix (at least 1).
std::size_t SequenceLength(std::string_view text, std::size_t& consumed) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    consumed = 1;
    if (lead < 0x80) return 1;

    std::size_t length = 0;
    std::uint8_t low = 0x80;  // range of the second byte; later bytes are 80..BF
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3;
        low = 0xA0;
    } else if (lead == 0xED) {
        length = 3;
        high = 0x9F;  // no surrogates
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        length = 3;
    } else if (lead == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        length = 4;
    } else if (lead == 0xF4) {
        length = 4;
        high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;  // stray continuation byte, overlong lead C0/C1, or F5..FF
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size()) return 0;
        const std::uint8_t b = byte(i);
        const std::uint8_t lo = i == 1 ? low : std::uint8_t{0x80};
        const std::uint8_t hi = i == 1 ? high : std::uint8_t{0xBF};
        if (b < lo || b > hi) return 0;
        consumed = i + 1;
    }
    return length;
}

}  // namespace

std::size_t FindInvalidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[pos]) < 0x80) {  // ASCII fast path
            ++pos;
            continue;
        }
        std::size_t consumed = 0;
        const std::size_t length = SequenceLength(bytes.substr(pos), consumed);
        if (length == 0) return pos;
        pos += length;
    }
    return std::string_view::npos;
}

std::string DecodeUtf8Lossy(std::string_view bytes) {
    std::size_t bad = FindInvalidUtf8(bytes);
    if (bad == std::string_view::npos) return std::string(bytes);

    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size() + 8);
    out.append(bytes.substr(0, bad));
    std::size_t pos = bad;
    while (pos < bytes.size()) {
        std::size_t consumed = 0;
        const std::size_t length = SequenceLength(bytes.substr(pos), consumed);
        if (length == 0) {
            out.append(kReplacement);
            pos += consumed;
        } else {
            out.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

}  // namespace Game::LocalModels

/*
 * Converts between UTF-8 bytes and code points, and cuts strings at code point boundaries. Decode,
 * Length, Prefix and DropLast step through the text with Next, so they agree on where characters
 * begin, even in malformed input. Lengths count code points, so a letter with a separate combining
 * accent counts as two.
 */
#include "engine/ui/Utf8.h"

namespace Engine::Utf8 {
namespace {

// Reads one code point at `at`, advancing it; malformed input consumes one byte.
char32_t Next(std::string_view s, std::size_t& at) {
    // char may be signed, and bytes from 0x80 up would then be negative and fail the tests below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        // The smallest value that needs this length; it exposes overlong forms such as C0 80,
        // which would decode to 0.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++at;
        return Replacement;
    }
    if (at + static_cast<std::size_t>(extra) >= s.size()) {  // cut short
        ++at;
        return Replacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char c = byte(at + static_cast<std::size_t>(i));
        if ((c & 0xC0) != 0x80) {
            // Skips just the lead byte so the rest is read afresh: E2 41 42 gives Replacement,
            // then A and B.
            ++at;
            return Replacement;
        }
        // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    // The position is already past the sequence, so an encoded surrogate or overlong form gives a
    // single Replacement.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Replacement;
    return cp;
}

}  // namespace

std::u32string Decode(std::string_view text) {
    std::u32string out;
    // Enough in one go, as each code point uses at least one byte.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) out.push_back(Next(text, at));
    return out;
}

void Append(std::string& out, char32_t cp) {
    // Values that UTF-8 can't carry are replaced, so the output stays valid.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = Replacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) Append(out, cp);
    return out;
}

std::size_t Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) Next(text, at);
    return count;
}

std::string_view Prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) Next(text, at);
    // A view into the caller's text, so that text must outlive it. A count beyond the end returns
    // the whole text.
    return text.substr(0, at);
}

std::string_view DropLast(std::string_view text) {
    std::size_t at = 0, last = 0;
    while (at < text.size()) {
        // Remembers where the latest character began; empty text leaves it at 0 and returns an
        // empty view.
        last = at;
        Next(text, at);
    }
    return text.substr(0, last);
}

}  // namespace Engine::Utf8

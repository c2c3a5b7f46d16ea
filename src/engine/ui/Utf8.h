// UTF-8 text as the UI reads it: decoded to code points for layout, counted and cut by
// code point (never in the middle of a character) for input fields and typewriters.
// Broken byte sequences read as U+FFFD, so bad text shows a mark instead of failing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Utf8 {

constexpr char32_t Replacement = 0xFFFD;

// Code points of `text`; malformed or overlong sequences and surrogates become U+FFFD.
std::u32string Decode(std::string_view text);
// Appends the encoding of `cp` (U+FFFD for values that are not characters).
void Append(std::string& out, char32_t cp);
std::string Encode(std::u32string_view text);
// Number of code points.
std::size_t Length(std::string_view text);
// The first `count` code points (all of the text when it has fewer).
std::string_view Prefix(std::string_view text, std::size_t count);
// The text without its last code point (empty text stays empty).
std::string_view DropLast(std::string_view text);

}  // namespace Engine::Utf8

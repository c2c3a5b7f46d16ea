// UTF-8 checks shared by the table reader (which repairs bad text) and the table
// packer (which refuses it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Game::LocalModels {

// Byte offset of the first ill-formed sequence, or std::string_view::npos when the
// whole text is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
std::size_t FindInvalidUtf8(std::string_view bytes);

// The text with every maximal ill-formed subsequence replaced by one U+FFFD, the usual
// decoder practice. Well-formed input comes back unchanged.
std::string DecodeUtf8Lossy(std::string_view bytes);

}  // namespace Game::LocalModels

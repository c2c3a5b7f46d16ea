/*
 * Computes a file's MD5 with Nettle and compares it, as text, with the hash a caller expects.
 */
#include "game/promotion/Utils.h"

#include <nettle/md5.h>

#include <array>
#include <cstdint>
#include <fstream>

namespace Game {

std::string Utils::CalculateMd5Hash(const std::filesystem::path& filePath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) return "";
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return "";

    md5_ctx context;
    md5_init(&context);
    // Videos run to megabytes: hash in pieces instead of reading the file whole.
    std::array<char, 64 * 1024> buffer;
    // The last read usually comes up short and sets the stream's fail state, so gcount, not the
    // state, decides how many bytes are hashed before the loop ends.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) md5_update(&context, static_cast<std::size_t>(got), reinterpret_cast<const std::uint8_t*>(buffer.data()));
    }
    // Reaching the end sets eofbit and failbit as well, so only badbit tells a real read error,
    // whose partial hash is thrown away.
    if (in.bad()) return "";

    std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
    md5_digest(&context, digest.size(), digest.data());
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        // High half first: 0xA7 becomes "a7".
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 0x0F];
    }
    return text;
}

// The comparison is case-sensitive, so a hash given in upper-case letters does not match.
bool Utils::FileExists(const std::filesystem::path& path, const std::string& md5) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) && CalculateMd5Hash(path) == md5;
}

}  // namespace Game

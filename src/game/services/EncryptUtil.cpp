#include "game/services/EncryptUtil.h"

#include <nettle/base64.h>
#include <nettle/des.h>

#include <cstdint>
#include <vector>

namespace RateSystem {
namespace {

constexpr std::string_view reservedCharacters = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
constexpr char hexDigits[] = "0123456789abcdef";

void AppendEscaped(std::string& out, unsigned char byte) {
    out += '%';
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0x0F];
}

bool NeedsEscape(unsigned char byte) {
    return byte < 32 || byte > 126 || reservedCharacters.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::string Escape(std::string_view str, std::string_view space) {
    std::string out;
    out.reserve(str.size() * 3);
    for (const char c : str) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            out += space;
        } else if (NeedsEscape(byte)) {
            AppendEscaped(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> EncryptUtil::DesEncrypt(std::string_view str, std::string_view sKey) {
    if (sKey.size() != DES_KEY_SIZE) return std::nullopt;

    // PKCS#7: always 1 to 8 bytes of padding, each holding the padding's length.
    const std::size_t padding = DES_BLOCK_SIZE - str.size() % DES_BLOCK_SIZE;
    std::vector<std::uint8_t> block(str.begin(), str.end());
    block.insert(block.end(), padding, static_cast<std::uint8_t>(padding));

    des_ctx context{};
    // A weak key gives 0 here but still sets up the cipher; the service's side takes any
    // 8-byte key too, so it is not refused.
    (void)des_set_key(&context, reinterpret_cast<const std::uint8_t*>(sKey.data()));
    std::vector<std::uint8_t> cipher(block.size());
    des_encrypt(&context, block.size(), cipher.data(), block.data());  // ECB: block by block

    std::string text(BASE64_ENCODE_RAW_LENGTH(cipher.size()), '\0');
    base64_encode_raw(text.data(), cipher.size(), cipher.data());
    return text;
}

std::string EncryptUtil::UrlEncode(std::string_view str) { return Escape(str, "+"); }

std::string EncryptUtil::FormEscape(std::string_view str) { return Escape(str, "%20"); }

}  // namespace RateSystem

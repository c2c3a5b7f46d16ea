// The ciphering and the two escapings of the feedback upload. The parameter block is
// DES-ciphered with a key shared with the feedback service, then escaped for the
// form; the whole form is escaped once more when it is posted, so the cipher text's
// "+", "/" and "=" reach the service as %252b, %252f and %253d.
//
//     auto code = EncryptUtil::DesEncrypt("clientId=42&pid=12", key);  // "q1x...=="
//     std::string field = EncryptUtil::UrlEncode(*code);                // "q1x...%3d%3d"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace RateSystem {

class EncryptUtil {
public:
    // DES in ECB mode with PKCS#7 padding over the UTF-8 bytes of str; the key is the
    // UTF-8 bytes of sKey and must be exactly 8 bytes (otherwise nullopt). The cipher
    // text in standard Base64 (with "=" padding). Nettle does the ciphering.
    static std::optional<std::string> DesEncrypt(std::string_view str, std::string_view sKey);
    // The bytes of str with a space written as "+", every other byte as FormEscape
    // writes it.
    static std::string UrlEncode(std::string_view str);
    // The upload's form escaping: a space as "%20"; every byte below 32 or above 126 and
    // every reserved character (@ & ; : < > = ? " ' / \ ! # % + $ , { } | ^ [ ] `) as
    // "%" and two lower-case hexadecimal digits; every other byte as it is.
    static std::string FormEscape(std::string_view str);
};

}  // namespace RateSystem

// The feedback cipher and the two escapings: DES known answers (the published example
// block and answers of an independent DES), keys of the wrong size, and every byte
// through both escapings against the rule written out once more here.
#include "game/services/EncryptUtil.h"

#include <gtest/gtest.h>

#include <nettle/base64.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using RateSystem::EncryptUtil;

constexpr const char* shippedKey = "k%w!r*d=";

std::string Hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

std::string FromBase64(const std::string& text) {
    base64_decode_ctx context;
    base64_decode_init(&context);
    std::vector<std::uint8_t> out(BASE64_DECODE_LENGTH(text.size()));
    std::size_t length = out.size();
    EXPECT_EQ(base64_decode_update(&context, &length, out.data(), text.size(), text.data()), 1) << text;
    EXPECT_EQ(base64_decode_final(&context), 1) << text;
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
}

struct DesCase {
    const char* name;
    std::string plain;
    std::string key;
    const char* base64;
};

class DesKnownAnswer : public ::testing::TestWithParam<DesCase> {};

TEST_P(DesKnownAnswer, CipherTextIsTheKnownAnswer) {
    const auto& c = GetParam();
    const std::optional<std::string> cipher = EncryptUtil::DesEncrypt(c.plain, c.key);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(*cipher, c.base64);
    // PKCS#7 always pads: one whole block more when the text fills its blocks.
    EXPECT_EQ(FromBase64(*cipher).size(), (c.plain.size() / 8 + 1) * 8);
}

// Answers of OpenSSL's DES-ECB (legacy provider) for the same bytes and keys.
INSTANTIATE_TEST_SUITE_P(
    Vectors, DesKnownAnswer,
    ::testing::Values(DesCase{"EmptyTextIsOnePaddingBlock", "", shippedKey, "/BZOhcoo0/Y="},
                      DesCase{"FullBlockGetsAWholePaddingBlock", "12345678", shippedKey, "rWqxCk7qcY78Fk6FyijT9g=="},
                      DesCase{"PartialLastBlock", "clientId=abc&pid=12", shippedKey,
                              "ilEHcPe1isJMgiN44h59PmBuJcAzj2xr"},
                      DesCase{"Utf8Bytes", "反馈", shippedKey, "NsW9hGkpbdg="}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesEncrypt, PublishedExampleBlockComesFirst) {
    // The textbook DES example: key 133457799BBCDFF1, block 0123456789ABCDEF.
    const std::string key("\x13\x34\x57\x79\x9b\xbc\xdf\xf1", 8);
    const std::string block("\x01\x23\x45\x67\x89\xab\xcd\xef", 8);
    const std::optional<std::string> cipher = EncryptUtil::DesEncrypt(block, key);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(Hex(FromBase64(*cipher)), "85e813540f0ab405fdf2e174492922f8");
}

TEST(DesEncrypt, EachBlockIsCipheredOnItsOwn) {
    // ECB: the same 8 bytes give the same cipher block wherever they stand.
    const std::optional<std::string> twice = EncryptUtil::DesEncrypt("ABCDEFGHABCDEFGH", shippedKey);
    ASSERT_TRUE(twice.has_value());
    const std::string bytes = FromBase64(*twice);
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), bytes.substr(8, 8));
    EXPECT_NE(bytes.substr(0, 8), bytes.substr(16, 8));
}

TEST(DesEncrypt, KeyMustBeEightBytes) {
    for (const std::string key : {"", "1234567", "123456789", "k%w!r*d=k%w!r*d=",
                                  "k\xc3\xa9w!r*d="}) {  // 8 characters, 9 bytes
        EXPECT_FALSE(EncryptUtil::DesEncrypt("text", key).has_value()) << key.size() << " bytes";
    }
    EXPECT_TRUE(EncryptUtil::DesEncrypt("text", std::string("\0\0\0\0\0\0\0\0", 8)).has_value())
        << "any 8 bytes are a key, weak ones included";
}

// ---------------------------------------------------------------------------------------
// The escapings.

// The rule, byte by byte, as the feedback service reads it.
std::string ExpectedFormByte(unsigned char byte, const char* space) {
    static const std::string reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    if (byte == ' ') return space;
    if (byte < 32 || byte > 126 || reserved.find(static_cast<char>(byte)) != std::string::npos) {
        static constexpr char digits[] = "0123456789abcdef";
        return std::string{'%', digits[byte >> 4], digits[byte & 0x0F]};
    }
    return std::string(1, static_cast<char>(byte));
}

TEST(FormEscape, EveryByteFollowsTheRule) {
    int kept = 0;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(EncryptUtil::FormEscape(one), ExpectedFormByte(byte, "%20")) << "byte " << b;
        EXPECT_EQ(EncryptUtil::UrlEncode(one), ExpectedFormByte(byte, "+")) << "byte " << b;
        kept += EncryptUtil::FormEscape(one) == one;
    }
    // Letters, digits and - . _ ~ ( ) * stay: 95 printable bytes less the space and 25 reserved.
    EXPECT_EQ(kept, 69);
}

struct EscapeCase {
    const char* name;
    std::string text;
    const char* form;
    const char* url;
};

class Escapings : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapings, FormAndUrlEncodingDifferOnlyInTheSpace) {
    const auto& c = GetParam();
    EXPECT_EQ(EncryptUtil::FormEscape(c.text), c.form);
    EXPECT_EQ(EncryptUtil::UrlEncode(c.text), c.url);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Escapings,
    ::testing::Values(
        EscapeCase{"Space", "a b", "a%20b", "a+b"},
        EscapeCase{"EveryReservedCharacter", "@&;:<>=?\"'/\\!#%+$,{}|^[]`",
                   "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60",
                   "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
        EscapeCase{"UnreservedStay", "Az09-._~()*", "Az09-._~()*", "Az09-._~()*"},
        EscapeCase{"Utf8BytesLowerCaseHex", "反馈 é", "%e5%8f%8d%e9%a6%88%20%c3%a9", "%e5%8f%8d%e9%a6%88+%c3%a9"},
        EscapeCase{"ControlBytes", std::string("a\nb\r\t\x7f\0c", 8), "a%0ab%0d%09%7f%00c", "a%0ab%0d%09%7f%00c"},
        EscapeCase{"Base64CipherText", "q1+/x==", "q1%2b%2fx%3d%3d", "q1%2b%2fx%3d%3d"},
        EscapeCase{"Empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormEscape, CipherTextIsEscapedTwiceOnTheWay) {
    // The common code is UrlEncode'd cipher text; the form escapes its percent signs again.
    EXPECT_EQ(EncryptUtil::FormEscape(EncryptUtil::UrlEncode("a+b/c=")), "a%252bb%252fc%253d");
}

}  // namespace

// The file hash: the RFC 1321 test suite written to files, a file larger than one read
// piece, and files that cannot be read.
#include "game/promotion/Utils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace {

using Game::Utils;

struct KnownAnswer {
    const char* name;
    std::string content;
    const char* md5;
};

class Md5KnownAnswerTest : public ::testing::TestWithParam<KnownAnswer> {
protected:
    TempDir dir{"inkbloom-md5"};
};

TEST_P(Md5KnownAnswerTest, FileHashIsTheRfcAnswerInLowerCaseHex) {
    const auto file = dir.path() / "content.bin";
    std::ofstream(file, std::ios::binary) << GetParam().content;
    const std::string hash = Utils::CalculateMd5Hash(file);
    EXPECT_EQ(hash, GetParam().md5);
    ASSERT_EQ(hash.size(), 32u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
}

INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5KnownAnswerTest,
    ::testing::Values(
        KnownAnswer{"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        KnownAnswer{"A", "a", "0cc175b9c0f1b6a831c399e269772661"},
        KnownAnswer{"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        KnownAnswer{"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        KnownAnswer{"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        KnownAnswer{"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                    "d174ab98d277d9f5a5611c2c9f419d9f"},
        KnownAnswer{"Digits",
                    "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                    "57edf4a22be3c955ac49da2e2107b67a"},
        // Sixteen times the read piece and then some: the pieces must chain.
        KnownAnswer{"MillionA", std::string(1'000'000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Md5FileHash, WhatCannotBeReadHashesToNothing) {
    TempDir dir{"inkbloom-md5"};
    EXPECT_EQ(Utils::CalculateMd5Hash(dir.path() / "missing.mp4"), "");
    EXPECT_EQ(Utils::CalculateMd5Hash(dir.path()), "") << "a folder is not a file";
    EXPECT_EQ(Utils::CalculateMd5Hash(""), "");
}

TEST(Md5FileHash, BinaryBytesAreHashedAsTheyAre) {
    TempDir dir{"inkbloom-md5"};
    // Bytes a text read would stop at or translate: zero, CR LF, ^Z, 0xFF.
    std::ofstream(dir.path() / "binary.bin", std::ios::binary) << std::string("ab\0c\r\n\x1a\xff", 8);
    EXPECT_EQ(Utils::CalculateMd5Hash(dir.path() / "binary.bin"), "42310a4ffb671dc58a1bd94d0ddbfac2");
}

}  // namespace

/*
 * Checks BuilderCrypto against published vectors and fixed expectations: AES in ECB and CBC mode,
 * the shaping of keys, MD5 and Base64. Binary values pass through unhex on the way in and hex on
 * the way out, so that the expected results can be written as readable text.
 */
#include "BuilderCrypto.h"

#include <gtest/gtest.h>

namespace {

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Reading the bytes as unsigned keeps the shifted value between 0 and 15; a negative char
    // would index outside the digits.
    for (unsigned char c : bytes) {
        text.push_back(digits[c >> 4]);
        text.push_back(digits[c & 0x0F]);
    }
    return text;
}

std::string unhex(const std::string& text)
{
    std::string bytes;
    // Takes two digits at a time, so a single digit left at the end is ignored.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// FIPS-197 appendix C.3 (AES-256): the first block of both modes, since CBC
// starts from a zero vector; then one block of padding.
TEST(BuilderCrypto, ReproducesTheFipsExample)
{
    const std::string key = unhex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::string plain = unhex("00112233445566778899aabbccddeeff");
    const std::string ecb = BuilderCrypto::encryptEcb(plain, key);
    const std::string cbc = BuilderCrypto::encryptCbc(plain, key);
    ASSERT_EQ(32u, ecb.size());
    ASSERT_EQ(32u, cbc.size());
    EXPECT_EQ("8ea2b7ca516745bfeafc49904b496089", hex(ecb.substr(0, 16)));
    EXPECT_EQ("8ea2b7ca516745bfeafc49904b496089", hex(cbc.substr(0, 16)));
    // The second block holds only padding. ECB encrypts it alone, while CBC first mixes in the
    // previous cipher block, so equal results would mean that the chaining is missing.
    EXPECT_NE(ecb.substr(16), cbc.substr(16));
}

TEST(BuilderCrypto, KeysArePaddedWithBlanksOrCut)
{
    EXPECT_EQ(std::string(32, ' '), BuilderCrypto::paddedKey(""));
    EXPECT_EQ("abc" + std::string(29, ' '), BuilderCrypto::paddedKey("abc"));
    EXPECT_EQ(std::string(32, 'k'), BuilderCrypto::paddedKey(std::string(40, 'k')));
    // Encryption must shape a short key in the same way as paddedKey.
    EXPECT_EQ(BuilderCrypto::encryptEcb("x", "abc"), BuilderCrypto::encryptEcb("x", "abc" + std::string(29, ' ')));
    // Padding is added even when nothing needs filling: 0 bytes become 16, and a full block of 16
    // becomes 32.
    EXPECT_EQ(16u, BuilderCrypto::encryptEcb("", "k").size());
    EXPECT_EQ(32u, BuilderCrypto::encryptCbc(std::string(16, 'a'), "k").size());
}

TEST(BuilderCrypto, Md5AndBase64MatchTheirRfcs)
{
    // The last message has 80 bytes, more than one 64-byte MD5 block, so it also covers the
    // carrying of state between blocks.
    const std::pair<std::string, std::string> md5[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& row : md5) {
        EXPECT_EQ(row.second, BuilderCrypto::md5Hex(row.first)) << row.first;
    }
    // The lengths cover each possible remainder modulo 3. The 100 bytes of 0xFF make 33 full
    // groups, or 132 slashes, and the byte left over gives one more slash, then w and two equals
    // signs, with no line breaks.
    const std::pair<std::string, std::string> base64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string(100, '\xFF'), std::string(133, '/') + "w=="},
    };
    for (const auto& row : base64) {
        EXPECT_EQ(row.second, BuilderCrypto::base64(row.first));
    }
}

}  // namespace

/*
 * Checks the AES-256, MD5 and Base64 code against published vectors and against OpenSSL as an
 * independent reference. Small helpers turn bytes into hex or text, draw repeatable random input
 * and wrap the OpenSSL calls, so a test compares two results for the same bytes. The tests climb
 * from the raw block cipher to the text wrappers, which add key padding and Base64, and then to
 * the mode strategies, MD5 and Base64 alone. LastError is shared by the whole process, so the
 * tests that look at its pending flag depend on what the wrappers leave there.
 */
#include "AES256CBCStrategy.h"
#include "AES256ECBStrategy.h"
#include "Base64.h"
#include "CAes256.h"
#include "Ciphers.h"
#include "LastError.h"
#include "MD5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Takes two digits at a time, so "0a1b" gives the bytes 10 and 27. A last odd digit is dropped,
// and a character that is no hex digit makes stoi throw or stop early.
Bytes hex(const std::string& digits)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string toHex(const unsigned char* p, std::size_t n)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::string text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// One generator step is spent per byte, so with a fixed seed the data of a later case depends on
// each draw before it. Adding or removing a draw changes the inputs that follow.
Bytes randomBytes(std::mt19937& rng, std::size_t n)
{
    Bytes b(n);
    for (auto& c : b)
        c = static_cast<unsigned char>(rng());
    return b;
}

// OpenSSL's AES-256 with a zero IV; pad selects PKCS#7. ok is false when
// OpenSSL rejects the input (for example a bad padding).
struct Evp
{
    bool ok = false;
    Bytes data;
};

// With pad false the input must be a whole number of 16-byte blocks, or the final call fails. That
// mode lets a test encipher a block whose padding bytes it picked itself. The IV is ignored in
// ECB.
Evp evp(bool cbc, bool encrypt, const unsigned char* key, const Bytes& input, bool pad = true)
{
    Evp r;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const unsigned char iv[16] = {};
    EVP_CipherInit_ex(ctx, cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb(), nullptr, key, iv,
                      encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    // Padding adds at most one block of 16 bytes, so 32 spare bytes cover both the update and the
    // final output.
    r.data.resize(input.size() + 32);
    int n1 = 0;
    int n2 = 0;
    // The && fixes the order: the update sets n1 before the final call uses it as its offset, and
    // a failed update skips the final call. On failure the data is emptied, so no half result can
    // be compared.
    r.ok = EVP_CipherUpdate(ctx, r.data.data(), &n1, input.data(), static_cast<int>(input.size()))
            == 1
        && EVP_CipherFinal_ex(ctx, r.data.data() + n1, &n2) == 1;
    r.data.resize(r.ok ? n1 + n2 : 0);
    EVP_CIPHER_CTX_free(ctx);
    return r;
}

std::string opensslBase64(const Bytes& b)
{
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte, but leaves it out of its
    // count. For 16 bytes the buffer is 4 * 6 + 1 = 25 long and is cut to 24.
    std::string out(4 * ((b.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), b.data(),
                                  static_cast<int>(b.size()));
    out.resize(n);
    return out;
}

std::string opensslMd5(const Bytes& b)
{
    unsigned char d[16];
    unsigned int n = 0;
    EVP_Digest(b.data(), b.size(), d, &n, EVP_md5(), nullptr);
    return toHex(d, n);
}

Bytes decode(const std::string& base64)
{
    // The decoder writes into raw memory, so the buffer is first made as large as the bound for
    // this text length and then cut to the bytes written. Refused text comes back as an empty
    // vector.
    Bytes buffer(base64DecodeBound(base64.size()));
    buffer.resize(base64Decode(buffer.data(), base64));
    return buffer;
}

const std::vector<std::size_t>& lengths()
{
    // Lengths 0 to 70 meet each remainder for AES blocks of 16 and Base64 groups of 3. They also
    // cross the MD5 edge, where 55 bytes and their padding fill one 64-byte block and 56 need a
    // second. The longer ones sit on or next to multiples of 16, 256 and 4096.
    static const std::vector<std::size_t> all = [] {
        std::vector<std::size_t> v;
        for (std::size_t n = 0; n <= 70; ++n)
            v.push_back(n);
        for (std::size_t n : {95, 96, 97, 255, 256, 257, 1000, 4095, 4096, 65537})
            v.push_back(n);
        return v;
    }();
    return all;
}
} // namespace

TEST(CAes256, Fips197AppendixC3InBothModes)
{
    const Bytes key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const Bytes plain = hex("00112233445566778899aabbccddeeff");
    // One expected value serves both modes: the first CBC block is mixed with a zero IV, which
    // changes nothing.
    for (int mode : {CAes256::ECB, CAes256::CBC}) {
        SCOPED_TRACE(mode);
        CAes256 aes;
        aes.setKey(key.data());
        unsigned char out[32];
        // A full block of plaintext still gains a whole block of padding, so 16 bytes become 32.
        // Only the first 16 belong to the published vector.
        ASSERT_EQ(32u, aes.encrypt(plain.data(), out, plain.size(), mode));
        EXPECT_EQ("8ea2b7ca516745bfeafc49904b496089", toHex(out, 16));
        unsigned char back[32];
        ASSERT_EQ(16u, aes.decrypt(out, back, sizeof out, mode));
        EXPECT_EQ(toHex(plain.data(), 16), toHex(back, 16));
    }
}

TEST(CAes256, Sp80038aEcbVectors)
{
    const Bytes key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    CAes256 aes;
    aes.setKey(key.data());
    unsigned char out[80];
    // The 64 bytes of plaintext grow by one padding block to 80. The vector has no padding, so the
    // comparison stops after 64.
    ASSERT_EQ(80u, aes.encrypt(plain.data(), out, plain.size(), CAes256::ECB));
    EXPECT_EQ("f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
              "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7",
              toHex(out, 64));
}

TEST(CAes256, MatchesOpenSslBothModesBothDirections)
{
    // The fixed seed makes a failing case come back in the next run under the same mode and
    // length.
    std::mt19937 rng(20240501);
    for (bool cbc : {false, true}) {
        const int mode = cbc ? CAes256::CBC : CAes256::ECB;
        for (std::size_t n : lengths()) {
            SCOPED_TRACE(testing::Message() << (cbc ? "CBC " : "ECB ") << n);
            const Bytes key = randomBytes(rng, 32);
            const Bytes plain = randomBytes(rng, n);
            CAes256 aes;
            aes.setKey(key.data());

            // PKCS#7 output is 16 * (n / 16 + 1) bytes: 15 gives 16, and 16 gives 32. It is never
            // more than n + 16.
            Bytes ours(n + 16);
            ours.resize(aes.encrypt(plain.data(), ours.data(), n, mode));
            const Evp theirs = evp(cbc, true, key.data(), plain);
            ASSERT_TRUE(theirs.ok);
            ASSERT_EQ(theirs.data, ours);

            // Each side opens what the other one sealed, so a mistake shared by our own encrypt
            // and decrypt cannot cancel itself out.
            const Evp opened = evp(cbc, false, key.data(), ours);
            ASSERT_TRUE(opened.ok);
            EXPECT_EQ(plain, opened.data);

            Bytes back(theirs.data.size());
            back.resize(aes.decrypt(theirs.data.data(), back.data(), back.size(), mode));
            EXPECT_EQ(plain, back);

            // In place, as the record decoder may do.
            Bytes inPlace = theirs.data;
            inPlace.resize(aes.decrypt(inPlace.data(), inPlace.data(), inPlace.size(), mode));
            EXPECT_EQ(plain, inPlace);
        }
    }
}

TEST(CAes256, RefusesWithoutKeyOrWithBadInput)
{
    CAes256 aes;
    unsigned char in[32] = {};
    unsigned char out[48];
    EXPECT_EQ(0u, aes.encrypt(in, out, 16, CAes256::ECB));   // no key yet
    EXPECT_EQ(0u, aes.decrypt(in, out, 32, CAes256::ECB));
    const Bytes key(32, 7);
    aes.setKey(key.data());
    EXPECT_EQ(0u, aes.encrypt(in, out, 16, 2));               // unknown mode
    EXPECT_EQ(0u, aes.decrypt(in, out, 15, CAes256::CBC));    // less than a block
    EXPECT_EQ(0u, aes.decrypt(nullptr, out, 32, CAes256::CBC));
    // With length 0 there is nothing to read, so a null input is accepted here and gives one block
    // of padding. The null input above came with a length of 32 and is refused.
    EXPECT_EQ(16u, aes.encrypt(nullptr, out, 0, CAes256::CBC));

    // Padding bytes 0 and 17 are refused, as are inconsistent ones.
    for (unsigned char last : {0, 17, 255}) {
        // The block is enciphered without added padding, so its last byte is what decrypt sees as
        // the padding count. A valid count lies between 1 and 16.
        Bytes block(16, 3);
        block[15] = last;
        const Evp raw = evp(false, true, key.data(), block, false);
        EXPECT_EQ(0u, aes.decrypt(raw.data.data(), out, 16, CAes256::ECB)) << int(last);
    }
    // The last byte, 4, claims that bytes 12 to 15 are all 4, but byte 13 is 5. Once it is put
    // back to 4 the padding holds and 16 - 4 = 12 bytes remain.
    Bytes uneven(16, 4);
    uneven[13] = 5;
    const Evp raw = evp(false, true, key.data(), uneven, false);
    EXPECT_EQ(0u, aes.decrypt(raw.data.data(), out, 16, CAes256::ECB));
    uneven[13] = 4;
    const Evp fine = evp(false, true, key.data(), uneven, false);
    EXPECT_EQ(12u, aes.decrypt(fine.data.data(), out, 16, CAes256::ECB));
}

TEST(Ciphers, PadKeyTo32)
{
    // Short keys are filled with blanks on the right. Longer ones are returned whole and not cut,
    // so the 40-character key keeps its length here and it is the cipher that uses no more than 32
    // of them.
    EXPECT_EQ(std::string(32, ' '), padKeyTo32(""));
    EXPECT_EQ("abc" + std::string(29, ' '), padKeyTo32("abc"));
    const std::string exact(32, 'k');
    EXPECT_EQ(exact, padKeyTo32(exact));
    const std::string forty = "0123456789012345678901234567890123456789";
    EXPECT_EQ(forty, padKeyTo32(forty));

    // A 40-character key enciphers like its first 32 characters.
    std::string a, b;
    encryptEcb("secret", forty, a);
    encryptEcb("secret", forty.substr(0, 32), b);
    EXPECT_EQ(a, b);
}

TEST(Ciphers, TextWrappersMatchOpenSsl)
{
    std::mt19937 rng(77);
    for (bool cbc : {false, true}) {
        for (std::size_t n : lengths()) {
            SCOPED_TRACE(testing::Message() << (cbc ? "CBC " : "ECB ") << n);
            Bytes plain = randomBytes(rng, n);
            for (auto& c : plain)
                c = c ? c : 1;   // the wrappers stop at a NUL
            // Key lengths run from 0 to 40 and so fall below, on and above 32. The characters are
            // printable ASCII, 32 to 126.
            std::string key(rng() % 41, '\0');
            for (char& c : key)
                c = static_cast<char>(32 + rng() % 95);
            // OpenSSL reads exactly 32 bytes from this pointer. The padded key has at least that
            // many, and for a longer key the rest is ignored, which matches the wrappers.
            const std::string padded = padKeyTo32(key);
            const Evp theirs = evp(cbc, true, reinterpret_cast<const unsigned char*>(padded.data()),
                                   plain);

            std::string sealed;
            const std::size_t len = cbc ? encryptCbc(text(plain), key, sealed)
                                        : encryptEcb(text(plain), key, sealed);
            EXPECT_EQ(opensslBase64(theirs.data), sealed);
            EXPECT_EQ(sealed.size(), len);
            // For n = 16 the ciphertext has 32 bytes, and 4 * ((32 + 2) / 3) = 44 characters of
            // Base64.
            const std::size_t cipherLength = 16 * (n / 16 + 1);
            EXPECT_EQ(4 * ((cipherLength + 2) / 3), sealed.size());

            // The old text proves that the output is replaced and not appended to. At n = 0 it
            // also shows that the call cleared it, where the count of 0 alone says little.
            std::string opened = "stale";
            const std::size_t back = cbc ? decryptCbc(opensslBase64(theirs.data), key, opened)
                                         : decryptEcb(opensslBase64(theirs.data), key, opened);
            EXPECT_EQ(text(plain), opened);
            EXPECT_EQ(n, back);
        }
    }
}

TEST(Ciphers, WrapperEdgeCases)
{
    std::string out;
    EXPECT_EQ(24u, encryptEcb("", "key", out));                  // one block of 16 x 0x10
    EXPECT_EQ(44u, encryptEcb(std::string(16, 'a'), "key", out)); // two blocks

    std::string ecb, cbc;
    encryptEcb("one block only!!", "k", ecb);
    encryptCbc("one block only!!", "k", cbc);
    const Bytes ecbRaw = decode(ecb);
    const Bytes cbcRaw = decode(cbc);
    ASSERT_EQ(32u, ecbRaw.size());
    ASSERT_EQ(32u, cbcRaw.size());
    // The text is exactly one block, followed by a block of padding. The first blocks agree
    // because the CBC IV is zero. The second blocks differ because CBC mixes in the first
    // ciphertext block.
    EXPECT_EQ(Bytes(ecbRaw.begin(), ecbRaw.begin() + 16), Bytes(cbcRaw.begin(), cbcRaw.begin() + 16));
    EXPECT_NE(ecb, cbc);

    // Plaintext with a NUL comes back up to the NUL.
    std::string sealed;
    // The length 7 is needed: built from the literal alone, the string would end at the NUL and
    // hold just "abc".
    encryptCbc(std::string("abc\0def", 7), "k", sealed);
    EXPECT_EQ(3u, decryptCbc(sealed, "k", out));
    EXPECT_EQ("abc", out);

    // The same text split over two lines is not Base64.
    encryptEcb("a configuration file that spans lines", "k", sealed);
    out = "stale";
    // The count alone could hide text left from an earlier call, so the output is checked to be
    // empty as well.
    EXPECT_EQ(0u, decryptEcb(sealed.substr(0, 20) + "\n" + sealed.substr(20), "k", out));
    EXPECT_EQ("", out);
    EXPECT_EQ(0u, decryptEcb(sealed.substr(0, 20) + "\r\n" + sealed.substr(20), "k", out));

    // A 17th decoded byte is ignored.
    encryptEcb("0123456789", "k", sealed);
    // Ten characters seal into one block. The extra byte makes 17, of which just the whole block
    // is opened, and the padding still leaves 10 characters.
    Bytes raw = decode(sealed);
    ASSERT_EQ(16u, raw.size());
    raw.push_back(0x5a);
    EXPECT_EQ(10u, decryptEcb(opensslBase64(raw), "k", out));
    EXPECT_EQ("0123456789", out);
}

TEST(Ciphers, BadInputGivesEmptyOutput)
{
    std::string sealed;
    encryptCbc("a dictionary record of some length", "right key", sealed);
    // The 34 characters seal into 48 bytes, three blocks, which the rows below cut at 15, 8 and
    // 32.
    const Bytes raw = decode(sealed);

    struct Row { const char* name; std::string text, key; };
    const Row rows[] = {
        {"empty text", "", "right key"},
        {"one short block", opensslBase64(Bytes(raw.begin(), raw.begin() + 15)), "right key"},
        {"misaligned, short", opensslBase64(Bytes(raw.begin(), raw.begin() + 8)), "right key"},
        {"damaged character", sealed.substr(0, 10) + "*" + sealed.substr(11), "right key"},
        {"blank inside", sealed.substr(0, 10) + " " + sealed.substr(10), "right key"},
        {"only padding", "====", "right key"},
        {"non-ASCII", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "right key"},
        {"wrong key", sealed, "wrong key"},
        {"last block dropped", opensslBase64(Bytes(raw.begin(), raw.end() - 16)), "right key"},
    };
    // Each row goes through both modes although the text was sealed with CBC. A wrong key or mode,
    // or a lost last block, is noticed just because the opened last block has no valid padding.
    // With the IV fixed at zero the bytes are the same in each run, and so is the outcome.
    for (const Row& r : rows) {
        std::string out = "stale";
        EXPECT_EQ(0u, decryptCbc(r.text, r.key, out)) << r.name;
        EXPECT_EQ("", out) << r.name;
        out = "stale";
        EXPECT_EQ(0u, decryptEcb(r.text, r.key, out)) << r.name;
        EXPECT_EQ("", out) << r.name;
    }
    // Refusal is told by the count of 0 and the empty text. It leaves no pending error behind.
    EXPECT_FALSE(LastError::instance().pending);
}

TEST(Ciphers, WrappersLeaveNoPendingError)
{
    // The flag is raised by hand before each call, so a wrapper that merely left it alone would
    // fail. One call succeeds and the other gets text that is not Base64, so both ways out are
    // covered.
    LastError::instance().pending = true;
    std::string out;
    encryptCbc("x", "k", out);
    EXPECT_FALSE(LastError::instance().pending);
    LastError::instance().pending = true;
    decryptEcb("!!", "k", out);
    EXPECT_FALSE(LastError::instance().pending);
}

TEST(Ciphers, StrategiesSelectTheirMode)
{
    const std::string key(32, 'z');
    const Bytes plain(40, 'p');
    // 40 bytes pad up to 48. The buffers have the general bound of 40 + 16 = 56 and are cut
    // afterwards, so that whole vectors can be compared.
    Bytes a(56), b(56);
    AES256ECBStrategy ecb;
    AES256CBCStrategy cbc;
    ASSERT_EQ(48u, ecb.encrypt(key, plain.data(), plain.size(), a.data()));
    ASSERT_EQ(48u, cbc.encrypt(key, plain.data(), plain.size(), b.data()));
    a.resize(48);
    b.resize(48);
    EXPECT_EQ(evp(false, true, reinterpret_cast<const unsigned char*>(key.data()), plain).data, a);
    EXPECT_EQ(evp(true, true, reinterpret_cast<const unsigned char*>(key.data()), plain).data, b);
    // A short key is padded with blanks rather than read past its end.
    EXPECT_EQ(48u, ecb.encrypt("short", plain.data(), plain.size(), a.data()));
    // Opening with the key padded by hand gives the 40 bytes back, which shows that encrypt and
    // padKeyTo32 fill a short key alike.
    Bytes back(48);
    EXPECT_EQ(40u, ecb.decrypt(padKeyTo32("short"), a.data(), 48, back.data()));
}

TEST(MD5, Rfc1321Suite)
{
    struct Row { std::string input, digest; };
    const Row rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.digest, md5Hex(r.input.data(), r.input.size())) << r.input;
}

TEST(MD5, MatchesOpenSslInOneAndManyUpdates)
{
    std::mt19937 rng(4242);
    for (std::size_t n : lengths()) {
        const Bytes data = randomBytes(rng, n);
        const std::string expected = opensslMd5(data);
        EXPECT_EQ(expected, md5Hex(data.data(), n)) << n;

        MD5 pieces;
        for (std::size_t at = 0; at < n;) {
            // Steps of 0 to 129 bytes stop inside, on and beyond the 64-byte blocks, so bytes
            // carried over between updates are tested. A step of 0 is an empty update, after which
            // the loop draws again.
            const std::size_t step = std::min<std::size_t>(n - at, rng() % 130);
            pieces.update(data.data() + at, step);
            at += step;
        }
        pieces.finalize();
        EXPECT_EQ(expected, toHex(pieces.digest(), 16)) << n;
    }
}

TEST(MD5, RefusesUseAfterFinalize)
{
    MD5 md5;
    md5.update("abc", 3);
    md5.finalize();
    // Capture starts after the valid calls, so the expected text holds just the two complaints.
    // The digest checked below must still be that of "abc".
    testing::internal::CaptureStderr();
    md5.update("def", 3);
    md5.finalize();
    EXPECT_EQ("MD5::update:  Can't update a finalized digest!\n"
              "MD5::finalize:  Already finalized this digest!\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", toHex(md5.digest(), 16));
}

TEST(Base64, EncodeMatchesOpenSsl)
{
    std::mt19937 rng(99);
    for (std::size_t n : lengths()) {
        const Bytes data = randomBytes(rng, n);
        const std::string ours = base64Encode(n, data.data());
        EXPECT_EQ(opensslBase64(data), ours) << n;
        EXPECT_EQ(data, decode(ours)) << n;
    }
    EXPECT_EQ("", base64Encode(0, nullptr));
    EXPECT_EQ("Zm9vYmFy", base64Encode(6, "foobar"));
}

TEST(Base64, DecodeQuirks)
{
    struct Row { std::string text; std::string bytes; };
    // Strings that hold a zero byte are built with an explicit length. For "Q=" the character Q
    // has the value 16, and 16 << 2 = 64 is "@". In "QQ==" the second Q adds 16 >> 4 = 1, which
    // gives 65, "A".
    const Row rows[] = {
        {"Zm9vYmFy", "foobar"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"QUJD=", std::string("ABC\0", 4)},     // "=" opening a group writes a zero byte
        {"QUJD==", std::string("ABC\0", 4)},
        {"=", std::string("\0", 1)},
        {"Q=", "@"},                             // first character's bits shifted up by two
        {"QUJDQQ", "ABC"},                       // an unfinished group writes nothing
        {"QUJ", ""},
        {"QQ==trailing junk!", "A"},             // decoding ends at the first "="
        {"QUJD QUJD", ""},                        // a blank spoils everything
        {"QUJD\nQUJD", ""},
        {"QUJDQUJD*", ""},
        {"QU-_", ""},                             // URL-safe alphabet is not accepted
        {"", ""},
        {"////", "\xff\xff\xff"},
        {"++++", "\xfb\xef\xbe"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.bytes, text(decode(r.text))) << r.text;
    EXPECT_EQ(0u, base64Decode(nullptr, "QUJD"));
}

TEST(Base64, DecodeStaysWithinItsBound)
{
    // Every text of up to six characters over a small alphabet that mixes
    // valid characters, "=" and a bad one; the buffer is guarded at its end.
    const std::string alphabet = "A/=*";
    for (std::size_t len = 0; len <= 6; ++len) {
        // The number of texts of this length is 4 to the power len: 1 for the empty text and 4096
        // for six characters.
        std::size_t combos = 1;
        for (std::size_t i = 0; i < len; ++i)
            combos *= alphabet.size();
        for (std::size_t c = 0; c < combos; ++c) {
            std::string t;
            // The counter c is read as a number in base 4, lowest digit first. With len 2, c = 6
            // gives the digits 2 and 1 and so the text "=/".
            for (std::size_t i = 0, v = c; i < len; ++i, v /= alphabet.size())
                t += alphabet[v % alphabet.size()];
            const std::size_t bound = base64DecodeBound(t.size());
            // Eight guard bytes follow the bound. "A" and "/" stand for six zero bits and six one
            // bits, so no decoded byte can be 0xee and slip past the check unseen.
            Bytes buffer(bound + 8, 0xee);
            const std::size_t n = base64Decode(buffer.data(), t);
            ASSERT_LE(n, bound) << t;
            for (std::size_t i = bound; i < buffer.size(); ++i)
                ASSERT_EQ(0xee, buffer[i]) << t;
        }
    }
}

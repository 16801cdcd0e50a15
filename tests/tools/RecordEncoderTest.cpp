/*
 * Checks what the record encoder writes by decoding it with plain OpenSSL and zlib calls. A
 * compressed value loses its two-byte marker, is deciphered by decryptCbc and then inflated by
 * inflateRaw; the Base64 form goes through unbase64 first and needs no inflating. Bad padding or a
 * bad stream comes back as a bracketed text, so a failure shows up as a plain mismatch.
 */
#include "RecordEncoder.h"

#include "BuilderCrypto.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <vector>

namespace {

const std::string kKey = "record key";
// It shares its opening with kText up to "Conjunto de sonidos", so deflate can point back into it
// instead of spelling that part out.
const std::string kPreset = "<def><b>palabra</b> f. Conjunto de sonidos.</def>";
const std::string kText = "<def><b>palabra</b> f. Conjunto de sonidos articulados que expresan una idea.</def>";

std::string decryptCbc(const std::string& cipher, const std::string& key)
{
    const std::string k = BuilderCrypto::paddedKey(key);
    const unsigned char iv[16] = {0};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // EVP_DecryptUpdate may write up to one 16-byte block more than its input, hence the spare
    // room.
    std::vector<unsigned char> out(cipher.size() + 16);
    int n = 0, tail = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(k.data()), iv);
    EVP_DecryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(cipher.data()),
                      static_cast<int>(cipher.size()));
    // The final call strips the padding and returns 1 only when it is well formed, which a wrong
    // key nearly always spoils.
    const bool ok = EVP_DecryptFinal_ex(ctx, out.data() + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n + tail)) : "<bad padding>";
}

std::string inflateRaw(const std::string& data, const std::string& preset)
{
    z_stream stream{};
    // Negative window bits mean raw deflate, with no zlib header or checksum. No header asks for
    // the dictionary then, so it has to be set by hand before inflating.
    inflateInit2(&stream, -15);
    if (!preset.empty()) {
        inflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(preset.data()), static_cast<uInt>(preset.size()));
    }
    std::vector<unsigned char> out(1 << 20);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // One Z_FINISH call has to take the whole stream, so a text over 1 MiB would end as an error
    // here.
    const int rc = inflate(&stream, Z_FINISH);
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? std::string(reinterpret_cast<char*>(out.data()), produced) : "<inflate error>";
}

std::string unbase64(const std::string& text)
{
    std::vector<unsigned char> out(text.size());
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" yields 3, and taking off the two '='
    // leaves the single real byte.
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n) - padding);
}

TEST(RecordEncoder, StoredFormKeepsTheBytes)
{
    EXPECT_EQ("\\4abc", RecordEncoder::encode("abc", RecordEncoding::Stored, kKey));
    // The explicit lengths carry the zero byte; without them both strings would end at 'a'.
    EXPECT_EQ(std::string("\\4a\0b", 5), RecordEncoder::encode(std::string("a\0b", 3), RecordEncoding::Stored, ""));
}

TEST(RecordEncoder, CompressedFormsDecipherAndInflateBack)
{
    for (const std::string& preset : {kPreset, std::string()}) {
        for (RecordEncoding encoding : {RecordEncoding::Compressed, RecordEncoding::Compressed3}) {
            const std::string value = RecordEncoder::encode(kText, encoding, kKey, preset);
            EXPECT_EQ(encoding == RecordEncoding::Compressed ? "\\2" : "\\3", value.substr(0, 2));
            EXPECT_EQ(0u, (value.size() - 2) % 16);
            EXPECT_EQ(kText, inflateRaw(decryptCbc(value.substr(2), kKey), preset));
        }
    }
    // The preset dictionary makes the stream shorter.
    EXPECT_LT(RecordEncoder::deflateRaw(kText, kPreset).size(), RecordEncoder::deflateRaw(kText).size());
}

TEST(RecordEncoder, Base64FormIsTextOfTheCiphertext)
{
    const std::string value = RecordEncoder::encode(kText, RecordEncoding::Base64, kKey);
    EXPECT_EQ(std::string::npos,
              value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="));
    EXPECT_EQ(kText, decryptCbc(unbase64(value), kKey));
}

TEST(RecordEncoder, NamesRoundTrip)
{
    for (RecordEncoding encoding : {RecordEncoding::Stored, RecordEncoding::Compressed, RecordEncoding::Compressed3,
                                    RecordEncoding::Base64}) {
        RecordEncoding parsed = RecordEncoding::Stored;
        ASSERT_TRUE(RecordEncoder::fromName(RecordEncoder::name(encoding), parsed));
        EXPECT_EQ(encoding, parsed);
    }
    RecordEncoding parsed;
    EXPECT_FALSE(RecordEncoder::fromName("zip", parsed));
}

}  // namespace

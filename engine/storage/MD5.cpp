/*
 * Computes an MD5 digest from input given in pieces of any length. update() counts the bits,
 * gathers bytes into 64-byte blocks and has transform() mix each into the four state words,
 * keeping the remainder in the buffer. finalize() sends the padding and the length through
 * update() too, then writes the state out as the digest. An object serves one message: after
 * finalize() both calls only print a message.
 */
#include "MD5.h"

#include <cstdio>
#include <cstring>

namespace
{
using u32 = std::uint32_t;

// n must lie within 1 to 31, as a shift by 32 is undefined; kShift holds 4 to 23.
constexpr u32 rotl(u32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Shift amounts and sine-derived constants of the 64 steps.
constexpr int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

constexpr u32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Lowest byte first whatever the host's byte order: 0x67452301 becomes 01 23 45 67.
void encodeLE(const u32* in, unsigned char* out, std::size_t words)
{
    for (std::size_t i = 0; i < words; ++i)
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<unsigned char>(in[i] >> (8 * b));
}
} // namespace

MD5::MD5()
    : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}
    , m_count{0, 0}
{
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_digest, 0, sizeof m_digest);
}

void MD5::transform(const unsigned char* block)
{
    u32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = u32(block[4 * i]) | (u32(block[4 * i + 1]) << 8) | (u32(block[4 * i + 2]) << 16)
            | (u32(block[4 * i + 3]) << 24);

    u32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    // Each round of 16 steps reads all 16 words once, in its own order: steps 16, 17 and 18 take
    // words 1, 6 and 11.
    for (int i = 0; i < 64; ++i) {
        u32 f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const u32 next = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Added to the old state rather than replacing it, which chains each block to those before.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const void* input, std::size_t length)
{
    if (m_finalized) {
        std::fputs("MD5::update:  Can't update a finalized digest!\n", stderr);
        return;
    }
    if (input == nullptr || length == 0)
        return;
    const unsigned char* in = static_cast<const unsigned char*>(input);

    // Bytes already waiting in the buffer, from the bit count; the low word suffices, as 2^32 bits
    // are whole blocks.
    std::size_t index = (m_count[0] >> 3) & 0x3f;
    // Joined to 64 bits so that a carry reaches the high word.
    const std::uint64_t bits = (std::uint64_t(m_count[1]) << 32 | m_count[0])
        + (std::uint64_t(length) << 3);
    m_count[0] = static_cast<u32>(bits);
    m_count[1] = static_cast<u32>(bits >> 32);

    std::size_t i = 0;
    const std::size_t space = 64 - index;
    // With 60 bytes waiting and 100 coming, 4 complete the buffer, 64 are transformed straight
    // from the input and 32 are kept.
    if (length >= space) {
        std::memcpy(m_buffer + index, in, space);
        transform(m_buffer);
        for (i = space; i + 64 <= length; i += 64)
            transform(in + i);
        index = 0;
    }
    std::memcpy(m_buffer + index, in + i, length - i);
}

void MD5::finalize()
{
    if (m_finalized) {
        std::fputs("MD5::finalize:  Already finalized this digest!\n", stderr);
        return;
    }
    unsigned char bits[8];
    // Taken before the padding, which update() adds to the count as well.
    encodeLE(m_count, bits, 2);

    // One 1-bit, zeros up to 56 bytes modulo 64, then the bit count.
    static const unsigned char padding[64] = {0x80};
    const std::size_t index = (m_count[0] >> 3) & 0x3f;
    // Leaves room for the 8 length bytes: 3 waiting bytes get 53 of padding, while 60 get 60 and
    // run into another block.
    const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    update(padding, padLength);
    update(bits, 8);

    // The length has just completed the last block, so the state is final.
    encodeLE(m_state, m_digest, 4);
    std::memset(m_buffer, 0, sizeof m_buffer);
    // Set last, since update() refuses input once it is set.
    m_finalized = true;
}

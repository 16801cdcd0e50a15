/*
 * Enciphers and deciphers byte buffers with AES-256. At compile time makeTables derives the
 * S-boxes and the round tables, which merge byte substitution and column mixing into lookups.
 * setKey expands the key into separate round keys for each direction and must come before encrypt
 * or decrypt, which otherwise return 0. Those two cut the data into 16-byte blocks, chain them in
 * CBC mode, handle the padding and leave each block to encryptBlock or decryptBlock.
 */
#include "CAes256.h"

#include <array>
#include <cstring>

namespace
{
using u8 = std::uint8_t;
using u32 = std::uint32_t;

// Doubles x in the field GF(2^8): a bit shifted out of the byte is folded back with 0x1b, so 0x57
// becomes 0xae and 0x80 becomes 0x1b.
constexpr u8 xtime(u8 x)
{
    return static_cast<u8>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// Shift-and-add multiplication in the field: each set bit of b xors in the matching doubling of a,
// so b = 3 gives a ^ xtime(a).
constexpr u8 gmul(u8 a, u8 b)
{
    u8 p = 0;
    while (b) {
        if (b & 1)
            p ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return p;
}

constexpr u8 rotl8(u8 x, int n)
{
    return static_cast<u8>((x << n) | (x >> (8 - n)));
}

// n must be 1 to 31, since shifting by 32 is undefined; makeTables passes 8, 16 and 24.
constexpr u32 ror32(u32 x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// S-box, inverse S-box and the combined round tables, computed by the
// compiler from the field arithmetic so that no table is typed by hand.
struct Tables
{
    u8 sbox[256] = {};
    u8 inverse[256] = {};
    // te[0][x] packs 2s, s, s, 3s for s = sbox[x], high byte first; te[1] to te[3] hold the same
    // word rotated right by 8, 16 and 24 bits, one table for each row of the state.
    u32 te[4][256] = {};
    // Built the same way from 14i, 9i, 13i, 11i for i = inverse[x].
    u32 td[4][256] = {};
};

constexpr Tables makeTables()
{
    Tables t;
    // Walk the multiplicative group with generator 3: p runs over 3^k and
    // q over its inverse 3^-k, so q is the multiplicative inverse of p.
    u8 p = 1;
    u8 q = 1;
    do {
        p = static_cast<u8>(p ^ xtime(p));
        // These steps divide q by 3. From q = 1 they give 3, 0x0f, 0xff and, after the xor with
        // 0x09, 0xf6, which times 3 is 1 again.
        q = static_cast<u8>(q ^ (q << 1));
        q = static_cast<u8>(q ^ (q << 2));
        q = static_cast<u8>(q ^ (q << 4));
        if (q & 0x80)
            q ^= 0x09;
        const u8 affine = static_cast<u8>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4));
        t.sbox[p] = static_cast<u8>(affine ^ 0x63);
    } while (p != 1);
    // Zero has no inverse and the walk never reaches it, so its entry is set here: the affine step
    // turns 0 into 0x63.
    t.sbox[0] = 0x63;

    for (int x = 0; x < 256; ++x)
        t.inverse[t.sbox[x]] = static_cast<u8>(x);

    for (int x = 0; x < 256; ++x) {
        const u8 s = t.sbox[x];
        const u32 e = (u32(gmul(s, 2)) << 24) | (u32(s) << 16) | (u32(s) << 8) | gmul(s, 3);
        const u8 i = t.inverse[x];
        const u32 d = (u32(gmul(i, 14)) << 24) | (u32(gmul(i, 9)) << 16) | (u32(gmul(i, 13)) << 8)
            | gmul(i, 11);
        t.te[0][x] = e;
        t.td[0][x] = d;
        for (int r = 1; r < 4; ++r) {
            t.te[r][x] = ror32(e, 8 * r);
            t.td[r][x] = ror32(d, 8 * r);
        }
    }
    return t;
}

constexpr Tables kTables = makeTables();
constexpr const u8* S = kTables.sbox;
constexpr const u8* Si = kTables.inverse;
constexpr const u32 (*Te)[256] = kTables.te;
constexpr const u32 (*Td)[256] = kTables.td;

// Known entries, so that a slip in the field arithmetic stops the build.
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xed
                  && kTables.sbox[0xff] == 0x16,
              "S-box");
static_assert(kTables.inverse[0x63] == 0x00 && kTables.inverse[0x00] == 0x52, "inverse S-box");

// 4 * 15 = 60 words: one round key for the initial xor and one for each of the 14 rounds.
constexpr int kWords = 4 * (CAes256::kRounds + 1);

// Big-endian on any machine, so that the top byte of a word is the first byte of its column, as
// the tables expect.
u32 load(const unsigned char* p)
{
    return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]);
}

void store(u32 v, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

u32 subWord(u32 w)
{
    return (u32(S[w >> 24]) << 24) | (u32(S[(w >> 16) & 0xff]) << 16)
        | (u32(S[(w >> 8) & 0xff]) << 8) | S[w & 0xff];
}

void xorBlock(unsigned char* dst, const unsigned char* src)
{
    for (std::size_t i = 0; i < CAes256::kBlockSize; ++i)
        dst[i] ^= src[i];
}
} // namespace

CAes256::CAes256()
{
    std::memset(m_encryptKeys, 0, sizeof m_encryptKeys);
    std::memset(m_decryptKeys, 0, sizeof m_decryptKeys);
}

CAes256::~CAes256()
{
    // Key material does not outlive the object.
    volatile u32* e = m_encryptKeys;
    // The compiler must keep writes through volatile, while it could drop a plain memset on an
    // object about to die.
    volatile u32* d = m_decryptKeys;
    for (int i = 0; i < kWords; ++i)
        e[i] = d[i] = 0;
}

void CAes256::setKey(const unsigned char* key)
{
    if (key == nullptr) {
        // Clearing the flag is enough to make encrypt and decrypt return 0 until a key is set.
        m_keySet = false;
        return;
    }
    u32* w = m_encryptKeys;
    for (int i = 0; i < 8; ++i)
        w[i] = load(key + 4 * i);
    u32 rcon = 0x01;
    // Each new word is the word eight back xored with the previous one. At 8, 16, 24 and so on the
    // previous word is first rotated by a byte, substituted and given the round constant in its
    // top byte; at 12, 20, 28 and so on it is only substituted.
    for (int i = 8; i < kWords; ++i) {
        u32 temp = w[i - 1];
        if (i % 8 == 0) {
            temp = subWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            rcon = xtime(static_cast<u8>(rcon));
        } else if (i % 8 == 4) {
            temp = subWord(temp);
        }
        w[i] = w[i - 8] ^ temp;
    }

    // Equivalent inverse cipher: round keys in reverse order, the inner ones
    // passed through InvMixColumns.
    u32* dk = m_decryptKeys;
    // Round 0 of decryption gets words 56 to 59 and round 14 gets words 0 to 3; the order within a
    // round key stays.
    for (int r = 0; r <= kRounds; ++r)
        for (int c = 0; c < 4; ++c)
            dk[4 * r + c] = w[4 * (kRounds - r) + c];
    for (int i = 4; i < 4 * kRounds; ++i) {
        const u32 v = dk[i];
        // Td already contains the inverse S-box, so looking up S first cancels it and leaves only
        // the column mixing.
        dk[i] = Td[0][S[v >> 24]] ^ Td[1][S[(v >> 16) & 0xff]] ^ Td[2][S[(v >> 8) & 0xff]]
            ^ Td[3][S[v & 0xff]];
    }
    m_keySet = true;
}

// Reads all of in before writing out, so both may be the same block.
void CAes256::encryptBlock(const unsigned char* in, unsigned char* out) const
{
    const u32* rk = m_encryptKeys;
    u32 s0 = load(in) ^ rk[0];
    u32 s1 = load(in + 4) ^ rk[1];
    u32 s2 = load(in + 8) ^ rk[2];
    u32 s3 = load(in + 12) ^ rk[3];
    // Rounds 1 to 13. Taking the four bytes of a new column from four different old columns does
    // the row shift; the results wait in t0 to t3 because each old column is needed four times.
    for (int r = 1; r < kRounds; ++r) {
        rk += 4;
        const u32 t0 = Te[0][s0 >> 24] ^ Te[1][(s1 >> 16) & 0xff] ^ Te[2][(s2 >> 8) & 0xff]
            ^ Te[3][s3 & 0xff] ^ rk[0];
        const u32 t1 = Te[0][s1 >> 24] ^ Te[1][(s2 >> 16) & 0xff] ^ Te[2][(s3 >> 8) & 0xff]
            ^ Te[3][s0 & 0xff] ^ rk[1];
        const u32 t2 = Te[0][s2 >> 24] ^ Te[1][(s3 >> 16) & 0xff] ^ Te[2][(s0 >> 8) & 0xff]
            ^ Te[3][s1 & 0xff] ^ rk[2];
        const u32 t3 = Te[0][s3 >> 24] ^ Te[1][(s0 >> 16) & 0xff] ^ Te[2][(s1 >> 8) & 0xff]
            ^ Te[3][s2 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // The last round has no column mixing, so it uses the plain S-box instead of Te.
    auto last = [](u32 a, u32 b, u32 c, u32 d, u32 k) {
        return ((u32(S[a >> 24]) << 24) | (u32(S[(b >> 16) & 0xff]) << 16)
                | (u32(S[(c >> 8) & 0xff]) << 8) | u32(S[d & 0xff]))
            ^ k;
    };
    store(last(s0, s1, s2, s3, rk[0]), out);
    store(last(s1, s2, s3, s0, rk[1]), out + 4);
    store(last(s2, s3, s0, s1, rk[2]), out + 8);
    store(last(s3, s0, s1, s2, rk[3]), out + 12);
}

// Mirrors encryptBlock with the rows shifted the other way: t0 takes its second byte from s3, not
// s1. It works only with the reversed and mixed keys that setKey prepares.
void CAes256::decryptBlock(const unsigned char* in, unsigned char* out) const
{
    const u32* rk = m_decryptKeys;
    u32 s0 = load(in) ^ rk[0];
    u32 s1 = load(in + 4) ^ rk[1];
    u32 s2 = load(in + 8) ^ rk[2];
    u32 s3 = load(in + 12) ^ rk[3];
    for (int r = 1; r < kRounds; ++r) {
        rk += 4;
        const u32 t0 = Td[0][s0 >> 24] ^ Td[1][(s3 >> 16) & 0xff] ^ Td[2][(s2 >> 8) & 0xff]
            ^ Td[3][s1 & 0xff] ^ rk[0];
        const u32 t1 = Td[0][s1 >> 24] ^ Td[1][(s0 >> 16) & 0xff] ^ Td[2][(s3 >> 8) & 0xff]
            ^ Td[3][s2 & 0xff] ^ rk[1];
        const u32 t2 = Td[0][s2 >> 24] ^ Td[1][(s1 >> 16) & 0xff] ^ Td[2][(s0 >> 8) & 0xff]
            ^ Td[3][s3 & 0xff] ^ rk[2];
        const u32 t3 = Td[0][s3 >> 24] ^ Td[1][(s2 >> 16) & 0xff] ^ Td[2][(s1 >> 8) & 0xff]
            ^ Td[3][s0 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    auto last = [](u32 a, u32 b, u32 c, u32 d, u32 k) {
        return ((u32(Si[a >> 24]) << 24) | (u32(Si[(b >> 16) & 0xff]) << 16)
                | (u32(Si[(c >> 8) & 0xff]) << 8) | u32(Si[d & 0xff]))
            ^ k;
    };
    store(last(s0, s3, s2, s1, rk[0]), out);
    store(last(s1, s0, s3, s2, rk[1]), out + 4);
    store(last(s2, s1, s0, s3, rk[2]), out + 8);
    store(last(s3, s2, s1, s0, rk[3]), out + 12);
}

std::size_t CAes256::encrypt(const unsigned char* in, unsigned char* out, std::size_t length,
                             int mode)
{
    // A null in is accepted for length 0; the limit on length keeps the padded size from wrapping
    // round.
    if (!m_keySet || (mode != ECB && mode != CBC) || out == nullptr
        || (in == nullptr && length > 0) || length > static_cast<std::size_t>(-1) - 2 * kBlockSize)
        return 0;

    unsigned char chain[kBlockSize] = {};
    unsigned char block[kBlockSize];
    const std::size_t whole = length / kBlockSize;
    // Runs once more than there are whole blocks, because padding is always added: 20 bytes end in
    // a block of 4 data bytes and 12 bytes of value 12, and 16 bytes are followed by 16 bytes of
    // value 16.
    for (std::size_t b = 0; b <= whole; ++b) {
        if (b < whole) {
            std::memcpy(block, in + b * kBlockSize, kBlockSize);
        } else {
            // Last block: the remaining bytes, then n bytes of value n.
            const std::size_t rest = length % kBlockSize;
            const unsigned char n = static_cast<unsigned char>(kBlockSize - rest);
            if (rest > 0)
                std::memcpy(block, in + b * kBlockSize, rest);
            std::memset(block + rest, n, n);
        }
        if (mode == CBC)
            xorBlock(block, chain);
        unsigned char* dst = out + b * kBlockSize;
        encryptBlock(block, dst);
        std::memcpy(chain, dst, kBlockSize);
    }
    return (whole + 1) * kBlockSize;
}

std::size_t CAes256::decrypt(const unsigned char* in, unsigned char* out, std::size_t length,
                             int mode)
{
    // A trailing part block is ignored: 40 bytes count as 2 blocks.
    const std::size_t whole = length / kBlockSize;
    if (!m_keySet || (mode != ECB && mode != CBC) || in == nullptr || out == nullptr || whole == 0)
        return 0;

    unsigned char chain[kBlockSize] = {};
    unsigned char cipherBlock[kBlockSize];
    unsigned char plain[kBlockSize];
    for (std::size_t b = 0; b < whole; ++b) {
        // Copied first so that in and out may be the same buffer.
        std::memcpy(cipherBlock, in + b * kBlockSize, kBlockSize);
        decryptBlock(cipherBlock, plain);
        if (mode == CBC)
            xorBlock(plain, chain);
        std::memcpy(chain, cipherBlock, kBlockSize);
        // In ECB mode the last block is held back, so its padding never reaches out; CBC mode
        // writes it padding included.
        if (b + 1 < whole || mode == CBC)
            std::memcpy(out + b * kBlockSize, plain, kBlockSize);
    }

    // plain holds the last block: check its PKCS#7 padding.
    const unsigned char n = plain[kBlockSize - 1];
    bool padded = n >= 1 && n <= kBlockSize;
    // Compares the last n bytes only, so n = 3 checks bytes 13 to 15; with n out of range the loop
    // does not run.
    for (std::size_t i = kBlockSize - (padded ? n : 0); padded && i < kBlockSize; ++i)
        padded = plain[i] == n;
    // The earlier blocks are already in out by now, so the caller must go by the 0.
    if (!padded)
        return 0;
    if (mode == ECB)
        std::memcpy(out + (whole - 1) * kBlockSize, plain, kBlockSize - n);
    // A lone block of padding gives 16 - 16 = 0, the same value as a failure.
    return whole * kBlockSize - n;
}

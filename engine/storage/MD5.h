#pragma once

#include <cstddef>
#include <cstdint>

// MD5 message digest (RFC 1321).
class MD5
{
public:
    MD5();

    void update(const void* input, std::size_t length);
    void finalize();
    // 16 bytes; all zero until finalize.
    const unsigned char* digest() const { return m_digest; }

private:
    void transform(const unsigned char* block);

    std::uint32_t m_state[4];
    std::uint32_t m_count[2];   // bits seen, low word first
    unsigned char m_buffer[64];
    unsigned char m_digest[16];
    bool m_finalized = false;
};

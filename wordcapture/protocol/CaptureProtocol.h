#pragma once

#include <cstdint>
#include <string>

// The frames between the application and the capture program "ZizavedIV",
// over the program's standard input and output, all numbers little-endian:
//   request {u32 Request, u64 replyHandle, u32 point}  x low 16 bits, y high
//                                                      16, each signed
//   quit    {u32 Quit}
//   answer  {u32 Answer, u64 replyHandle, u32 byteCount, byteCount bytes}
// The answer's bytes are UTF-16LE text: the word, ';' and the context, in
// which "<w>" stands in the word's place, ended by a NUL.
namespace CaptureProtocol {

constexpr std::uint32_t Request = 1024;
constexpr std::uint32_t Quit = 18;
constexpr std::uint32_t Answer = 74;

constexpr int KindBytes = 4;
constexpr int RequestBytes = 16;
constexpr int AnswerHeadBytes = 16;

constexpr std::uint32_t packPoint(int x, int y)
{
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) | static_cast<std::uint16_t>(x);
}
constexpr int pointX(std::uint32_t point) { return static_cast<std::int16_t>(point & 0xFFFF); }
constexpr int pointY(std::uint32_t point) { return static_cast<std::int16_t>(point >> 16); }

// Appends `value` as `bytes` little-endian bytes.
template <typename Bytes>
void putLe(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::uint64_t getLe(const void* data, int bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

inline std::string requestFrame(std::uint64_t replyHandle, int x, int y)
{
    std::string frame;
    putLe(frame, Request, 4);
    putLe(frame, replyHandle, 8);
    putLe(frame, packPoint(x, y), 4);
    return frame;
}

inline std::string answerFrame(std::uint64_t replyHandle, const std::string& data, std::uint32_t kind = Answer)
{
    std::string frame;
    putLe(frame, kind, 4);
    putLe(frame, replyHandle, 8);
    putLe(frame, data.size(), 4);
    return frame + data;
}

} // namespace CaptureProtocol

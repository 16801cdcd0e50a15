#pragma once

#include <cstdint>

// What the application and the hook library "libOrvantisHooks.so" agree on.
//
// Install(notifyFd, message, virtualKey, mouseMessage) starts watching the
// key-and-click combination, takes its click (no other program gets it),
// and writes one Record into `notifyFd` for every notification. A second
// Install while installed changes the combination and the descriptor.
// Non-zero on success.
//
// Uninstall() stops watching and gives the click back; the descriptor is
// not closed.
namespace HookProtocol {

// The combination's key (virtual key codes) and button (mouse messages).
constexpr int VkControl = 0x11;
constexpr int VkLShift = 0xA0;
constexpr int VkLMenu = 0xA4;
constexpr int VkLWin = 0x5B;
constexpr int LButtonDown = 0x0201;
constexpr int RButtonDown = 0x0204;

// A record's kind: capture at the point (x in the low 16 bits, y in the
// next 16, each a signed 16-bit number), reinstall the hooks, show the main
// window, or whether the click is taken: another program holds the
// combination's click, which is then only observed (point 1), or the click
// is taken again (point 0); or a click taken without the combination's key
// could not be given back as it was made and is dropped (point: why, a
// ClickDropReason).
enum Kind : std::int64_t {
    CaptureAtPoint = 0,
    ReinstallHooks = 1,
    ShowMainWindow = 2,
    ClickObserved = 3,
    ClickDropped = 4
};

enum ClickDropReason : std::int64_t {
    DroppedNoXTest = 1,
    DroppedKeyHeldAgain,
    DroppedPointerElsewhere,
    DroppedButtonDown,
    DroppedOtherKeys,
    DroppedWindowMoved,
    DroppedWindowClosed,
    DroppedWindowCovered,
    DroppedLaterClick,
    DroppedInputMeanwhile,
};

// What the log says for a dropped click.
inline const char* clickDropText(std::int64_t reason)
{
    switch (reason) {
    case DroppedNoXTest: return "the X server has no XTEST";
    case DroppedKeyHeldAgain: return "the capture key is held again";
    case DroppedPointerElsewhere: return "the pointer is on another screen";
    case DroppedButtonDown: return "a button is down";
    case DroppedOtherKeys: return "the keys held are not those of the click";
    case DroppedWindowMoved: return "its window moved";
    case DroppedWindowClosed: return "its window was closed";
    case DroppedWindowCovered: return "another window is at its place";
    case DroppedLaterClick: return "another click came after it";
    case DroppedInputMeanwhile: return "the mouse or the keyboard was used while clicks were given back";
    default: return "unknown";
    }
}

// 24 bytes, below PIPE_BUF: a record arrives whole or not at all.
struct Record
{
    std::int64_t message;
    std::int64_t kind;
    std::int64_t point;
};
static_assert(sizeof(Record) == 24, "a record is 24 bytes");

constexpr std::int64_t packPoint(int x, int y)
{
    return (static_cast<std::int64_t>(static_cast<std::uint16_t>(y)) << 16) | static_cast<std::uint16_t>(x);
}
constexpr int pointX(std::int64_t point) { return static_cast<std::int16_t>(point & 0xFFFF); }
constexpr int pointY(std::int64_t point) { return static_cast<std::int16_t>((point >> 16) & 0xFFFF); }

} // namespace HookProtocol

extern "C" {
unsigned char Install(int notifyFd, int message, int virtualKey, int mouseMessage);
void Uninstall();
}

// The exports as the application looks them up by name.
using HookInstallFunction = decltype(&Install);
using HookUninstallFunction = decltype(&Uninstall);

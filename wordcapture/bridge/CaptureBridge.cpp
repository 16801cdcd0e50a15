/*
 * Finds the word under a screen point and hands it out with the text around it, as UTF-16 strings
 * that stay owned here. CaptureText frees the strings of the previous call, gets the component
 * loaded, makes an input and a capturer, and tries up to two captures with different options;
 * WordText then builds the context from what was read. The component and the X display connection
 * are shared between calls under one mutex and are closed when this library is unloaded.
 */
#include "CaptureBridge.h"

#include "CaptureComponent.h"
#include "WordText.h"

#include <X11/Xlib.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Options of the two attempts and the values the component is given as they
// are; their meaning is the component's.
constexpr uint32_t kFirstAttemptOptions = 0x43;
constexpr uint32_t kSecondAttemptOptions = 0x143;
constexpr int32_t kInputProperty = 5;
const char16_t kLanguages[] = u"spacateng";
// The list is passed without a length, so the closing 0 has to stay last.
const char16_t kDelimiters[] = {
    0x002E, 0x002C, 0x0021, 0x0024, 0x0025, 0x0026, 0x002F, 0x0028, 0x0029, 0x003A, 0x003B, 0x000A, 0x0009, 0x005B,
    0x005D, 0x0028, 0x0029, 0x005C, 0x002F, 0x0027, 0x0022, 0x0020, 0x00AB, 0x00BB, 0x007B, 0x007D, 0x007C, 0x00A9,
    0x00AE, 0x2018, 0x2019, 0x201A, 0x201B, 0x201C, 0x201D, 0x201E, 0x2026, 0x203C, 0x00A1, 0x003F, 0x00B6, 0x007E,
    0x003C, 0x003D, 0x003E, 0x00AC, 0x00AD, 0x005F, 0x00BF, 0x00A0, 0x002A, 0x0040, 0x0023, 0x002B, 0x005E, 0x2022,
    0};

std::mutex callMutex;
CaptureComponent component;
Display* display = nullptr;

// The top-level window that holds the point; 0 without an X display.
uint32_t windowAtPoint(int x, int y)
{
    // The connection is opened on first use and kept; a failed open is tried again on the next
    // call.
    if (!display)
        display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const Window root = DefaultRootWindow(display);
    Window child = 0;
    int childX = 0, childY = 0;
    // With the root as both source and destination the coordinates stay the same. The call is made
    // for child, the root's direct child at the point, which is 0 over the bare root.
    if (!XTranslateCoordinates(display, root, root, x, y, &childX, &childY, &child))
        return 0;
    return static_cast<uint32_t>(child);
}

char16_t* newString(const std::u16string& text)
{
    auto* copy = new char16_t[text.size() + 1];
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return copy;
}

void release(char16_t** text)
{
    if (text && *text) {
        delete[] * text;
        *text = nullptr;
    }
}

// Balances the library's load: the display and the component go with it.
__attribute__((destructor)) void unloadBridge()
{
    component.unload();
    if (display) {
        XCloseDisplay(display);
        display = nullptr;
    }
}

} // namespace

unsigned char CaptureText(int x, int y, char16_t** word, char16_t** context)
{
    release(word);
    release(context);
    if (!word || !context)
        return 0;
    std::lock_guard<std::mutex> lock(callMutex);
    if (!component.prepare())
        return 0;

    // Declared after the lock and before capturer and result, so these are released in reverse
    // order while the mutex is still held.
    CaptureComponent::Input input(component);
    if (!input.create() || !input.setLanguages(kLanguages))
        return 0;
    CaptureComponent::Capturer capturer(component);
    if (!capturer.create())
        return 0;

    const uint32_t window = windowAtPoint(x, y);
    auto attempt = [&](uint32_t options, CaptureComponent::Result& result) {
        return input.prepare(window, x, y, kInputProperty, kDelimiters, options) && capturer.capture(input, result);
    };

    WordText found;
    CaptureComponent::Result result(component);
    // A failed attempt ends the call. Only one that succeeds without finding a word leads to the
    // second.
    if (!attempt(kFirstAttemptOptions, result))
        return 0;
    if (result.exists()) {
        std::u16string whole;
        if (!result.read(found.word, found.before, found.after) || !result.wholeText(whole))
            return 0;
        found.buildContext(&whole);
    } else {
        if (!attempt(kSecondAttemptOptions, result))
            return 0;
        if (result.exists()) {
            if (!result.read(found.word, found.before, found.after))
                return 0;
            found.buildContext(nullptr);
        }
    }
    if (found.word.empty())
        return 0;
    *context = newString(found.context);
    *word = newString(found.word);
    return 0;
}

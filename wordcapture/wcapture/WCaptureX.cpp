#include "WCaptureX.h"

#include "TextCapture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Two ways of answering a capture (the installed component has only the
// first; the build tree's, built with ZELTO_TEST_SWITCHES, both):
// - live: the word at the input's start point, read through the
//   accessibility bus, preferring the program that owns the input's window;
// - scripted, when ZELTO_WCAPTURE_SCRIPT names a file: answers from it, so
//   that a host's handling of words, texts and failures can be tested.
//   One answer a line, fields separated by tabs ("\t", "\n" and "\\" stand
//   for themselves inside a field):
//     <options> <word> <before> <after> [<whole text>] [fail=<getter>]
//   <options> is a number (0x.. allowed) or "*" for any; the first line whose
//   options match the input's answers. A <word> of "-" gives no result,
//   "!fail" makes the capture fail; fail=word|before|after|whole makes that
//   getter fail. No matching line: no result.
// With ZELTO_WCAPTURE_RECORD naming a file, every capture appends one line
// with what the input held, for tests of the host.

struct WInput
{
    uint32_t window = 0;
    int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    int32_t propertyA = 0, propertyB = 0;
    uint32_t options = 0;
    std::u16string delimiters;
    std::u16string languages;
};

struct WCaptureX
{
    int unused = 0;
};

struct WResult
{
    std::u16string word, before, after, whole;
    std::string failingGetter;
};

namespace {

std::u16string fromUtf8(const std::string& text)
{
    glong written = 0;
    gunichar2* utf16 = g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, &written, nullptr);
    if (!utf16)
        return std::u16string();
    std::u16string out(reinterpret_cast<const char16_t*>(utf16), static_cast<size_t>(written));
    g_free(utf16);
    return out;
}

#ifdef ZELTO_TEST_SWITCHES
// The tests' side: what each capture asked, and the scripted answers.
std::string hexUnits(const std::u16string& text)
{
    std::string out;
    char unit[8];
    for (char16_t c : text) {
        snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : ",", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

std::string unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return fields;
        from = tab + 1;
    }
}

void record(const WInput& input)
{
    const char* path = getenv("ZELTO_WCAPTURE_RECORD");
    if (!path || !*path)
        return;
    std::ofstream out(path, std::ios::app);
    out << "window=" << input.window << " start=" << input.startX << ',' << input.startY << " end=" << input.endX
        << ',' << input.endY << " a=" << input.propertyA << " b=" << input.propertyB << " options=0x" << std::hex
        << input.options << std::dec << " delimiters=" << hexUnits(input.delimiters)
        << " languages=" << hexUnits(input.languages) << '\n';
}

// 1: answered (result may stay null), -1: the capture fails.
int answerFromScript(const char* path, const WInput& input, WResult*& result)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = splitTabs(line);
        if (fields[0] != "*" && std::strtoul(fields[0].c_str(), nullptr, 0) != input.options)
            continue;
        if (fields.size() < 2 || fields[1] == "-")
            return 1;
        if (fields[1] == "!fail")
            return -1;
        result = new WResult;
        for (size_t i = 1; i < fields.size(); ++i) {
            if (fields[i].rfind("fail=", 0) == 0) {
                result->failingGetter = fields[i].substr(5);
                continue;
            }
            std::u16string* target[] = {nullptr, &result->word, &result->before, &result->after, &result->whole};
            if (i < 5)
                *target[i] = fromUtf8(unescape(fields[i]));
        }
        return 1;
    }
    return 1;
}
#endif

// The process that shows the window: its own property, or that of a child
// (a window manager puts the program's window inside a frame of its own).
unsigned long windowProcess(uint32_t window)
{
    if (window == 0)
        return 0;
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    std::vector<Window> queue {static_cast<Window>(window)};
    for (size_t i = 0; i < queue.size() && i < 64; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, queue[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left,
                               &data) == Success
            && data) {
            const unsigned long pid = (format == 32 && count == 1) ? *reinterpret_cast<unsigned long*>(data) : 0;
            XFree(data);
            if (pid)
                return pid;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int childCount = 0;
        if (XQueryTree(display, queue[i], &root, &parent, &children, &childCount)) {
            queue.insert(queue.end(), children, children + childCount);
            if (children)
                XFree(children);
        }
    }
    return 0;
}

// Characters of the whole text handed back on each side of the word.
constexpr long kSideChars = 50;

std::u16string characters(const std::string& text, long from, long to)
{
    const char* start = g_utf8_offset_to_pointer(text.c_str(), from);
    const char* end = g_utf8_offset_to_pointer(text.c_str(), to);
    return fromUtf8(std::string(start, end));
}

WResult* captureLive(const WInput& input)
{
    TextCapture::Options options;
    options.preferredPid = windowProcess(input.window);
    options.wholeText = true;
    const TextCapture::Result found = TextCapture::wordAtPoint(input.startX, input.startY, options);
    if (!found.found)
        return nullptr;
    const long length = g_utf8_strlen(found.text.c_str(), static_cast<gssize>(found.text.size()));
    auto* result = new WResult;
    result->word = characters(found.text, found.wordStart, found.wordEnd);
    result->before = characters(found.text, std::max(0L, found.wordStart - kSideChars), found.wordStart);
    result->after = characters(found.text, found.wordEnd, std::min(length, found.wordEnd + kSideChars));
    result->whole = fromUtf8(found.text);
    return result;
}

int handOut(const WResult* result, const char* getter, const std::u16string& text, char16_t** out)
{
    if (!result || !out)
        return WCX_E_INVALIDARG;
    *out = nullptr;
    if (result->failingGetter == getter)
        return WCX_E_FAIL;
    auto* copy = static_cast<char16_t*>(malloc((text.size() + 1) * sizeof(char16_t)));
    if (!copy)
        return WCX_E_OUTOFMEMORY;
    memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    *out = copy;
    return WCX_OK;
}

std::u16string copyIn(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

extern "C" {

int WInput_Create(WInput** input)
{
    if (!input)
        return WCX_E_INVALIDARG;
    *input = new WInput;
    return WCX_OK;
}

int WInput_Release(WInput* input)
{
    delete input;
    return WCX_OK;
}

#define WCX_SETTER(name, type, member)      \
    int name(WInput* input, type value)     \
    {                                       \
        if (!input)                         \
            return WCX_E_INVALIDARG;        \
        input->member = value;              \
        return WCX_OK;                      \
    }

WCX_SETTER(WInput_SetWindow, uint32_t, window)
WCX_SETTER(WInput_SetStartX, int32_t, startX)
WCX_SETTER(WInput_SetStartY, int32_t, startY)
WCX_SETTER(WInput_SetEndX, int32_t, endX)
WCX_SETTER(WInput_SetEndY, int32_t, endY)
WCX_SETTER(WInput_SetPropertyA, int32_t, propertyA)
WCX_SETTER(WInput_SetPropertyB, int32_t, propertyB)
WCX_SETTER(WInput_SetOptions, uint32_t, options)
#define WCX_TEXT_SETTER(name, member)              \
    int name(WInput* input, const char16_t* value) \
    {                                              \
        if (!input)                                \
            return WCX_E_INVALIDARG;               \
        input->member = copyIn(value);             \
        return WCX_OK;                             \
    }

WCX_TEXT_SETTER(WInput_SetDelimiters, delimiters)

#ifndef WCAPTURE_WITHOUT_LANGUAGES
WCX_TEXT_SETTER(WInput2_SetLanguages, languages)
#endif

int WCaptureX_Create(WCaptureX** capturer)
{
    if (!capturer)
        return WCX_E_INVALIDARG;
    *capturer = new WCaptureX;
    return WCX_OK;
}

int WCaptureX_Release(WCaptureX* capturer)
{
    delete capturer;
    return WCX_OK;
}

int WCaptureX_Capture(WCaptureX* capturer, WInput* input, WResult** result)
{
    if (!capturer || !input || !result)
        return WCX_E_INVALIDARG;
    *result = nullptr;
#ifdef ZELTO_TEST_SWITCHES
    record(*input);
    if (const char* script = getenv("ZELTO_WCAPTURE_SCRIPT"); script && *script)
        return answerFromScript(script, *input, *result) < 0 ? WCX_E_FAIL : WCX_OK;
#endif
    *result = captureLive(*input);
    return WCX_OK;
}

int WResult_Release(WResult* result)
{
    delete result;
    return WCX_OK;
}

int WResult_GetWord(WResult* result, char16_t** word)
{
    return handOut(result, "word", result ? result->word : std::u16string(), word);
}

int WResult_GetTextBefore(WResult* result, char16_t** text)
{
    return handOut(result, "before", result ? result->before : std::u16string(), text);
}

int WResult_GetTextAfter(WResult* result, char16_t** text)
{
    return handOut(result, "after", result ? result->after : std::u16string(), text);
}

int WResult_GetWholeText(WResult* result, char16_t** text)
{
    return handOut(result, "whole", result ? result->whole : std::u16string(), text);
}

void WCX_FreeString(char16_t* text)
{
    free(text);
}

} // extern "C"

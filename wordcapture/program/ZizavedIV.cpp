// The capture program: answers each request for the word at a screen point
// with "word;context" (UTF-16LE with a closing NUL), read through the
// accessibility bus (asking again for a while when a program there answers
// too late), or from the PRIMARY selection when that changed in the two
// seconds before the request, else with an empty word.
//
// Requests and the quit frame come on standard input, answers go out on
// standard output (frames in CaptureProtocol.h).
//
// In the build tree's program (not the installed one), ZELTO_CAPTURE_FIXTURE
// names a fixture file that the program reads anew for every request
// instead of looking at the screen. Its lines:
//   answer <text>          the answer for every point ("{x}" and "{y}" are
//                          replaced by the point)
//   at <x> <y> <text>      the answer for one point
//   silent                 no answer at all
//   die-after <n>          end (exit code 3) after n answers
//   malformed <kind>       odd, nonul, huge, badtype or truncated frames
//   record <path>          append "<x> <y> <replyHandle>" for each request

#include "CaptureProtocol.h"
#include "FdIo.h"
#include "TextCapture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

using CaptureProtocol::answerFrame;
using CaptureProtocol::putLe;

bool writeAll(const std::string& bytes)
{
    return FdIo::sendAll(1, bytes.data(), bytes.size());
}

// UTF-8 to UTF-16LE; invalid bytes become U+FFFD.
std::string utf16le(const std::string& text)
{
    std::string out;
    auto unit = [&](std::uint32_t u) { putLe(out, u, 2); };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < text.size()) {
            cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
            len = 2;
        } else if ((c >> 4) == 14 && i + 2 < text.size()) {
            cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < text.size()) {
            cp = ((c & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6)
                 | (text[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

// ---- PRIMARY selection ----------------------------------------------------

std::atomic<long long> g_primaryChangedMs{-1};

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes when PRIMARY gets a new owner, on a connection of its own.
void watchPrimary()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(d, &eventBase, &errorBase)) {
        XCloseDisplay(d);
        return;
    }
    int major = 0, minor = 0;
    XFixesQueryVersion(d, &major, &minor);
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), XA_PRIMARY,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    XFlush(d);
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == eventBase + XFixesSelectionNotify) {
            const auto* notify = reinterpret_cast<XFixesSelectionNotifyEvent*>(&ev);
            if (notify->owner != None)
                g_primaryChangedMs = nowMs();
        }
    }
}

// The PRIMARY text as UTF-8; empty when there is none or the owner does
// not answer within half a second.
std::string primaryText(Display* d)
{
    static Window window = None;
    if (window == None)
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom property = XInternAtom(d, "ZELTO_CAPTURE_PRIMARY", False);
    XConvertSelection(d, XA_PRIMARY, utf8, property, window, CurrentTime);
    XFlush(d);
    const long long deadline = nowMs() + 500;
    for (;;) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != SelectionNotify || ev.xselection.requestor != window)
                continue;
            if (ev.xselection.property == None)
                return std::string();
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            std::string text;
            if (XGetWindowProperty(d, window, property, 0, 16384, True, AnyPropertyType, &type, &format, &items,
                                   &after, &data)
                    == Success
                && data && format == 8 && type == utf8)
                text.assign(reinterpret_cast<char*>(data), items);
            if (data)
                XFree(data);
            return text;
        }
        const long long left = deadline - nowMs();
        if (left <= 0)
            return std::string();
        pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

// ---- the screen -----------------------------------------------------------

unsigned long windowPid(Display* d, Window window, int depth = 0)
{
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(d, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
            == Success
        && data && format == 32 && items == 1)
        pid = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    if (pid != 0 || depth >= 3)
        return pid;
    // Under a window manager the top-level is its frame: the client is inside.
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, window, &root, &parent, &children, &count)) {
        for (unsigned int i = count; i-- > 0 && pid == 0;)
            pid = windowPid(d, children[i], depth + 1);
        if (children)
            XFree(children);
    }
    return pid;
}

unsigned long pidAtPoint(Display* d, int x, int y)
{
    const Window root = DefaultRootWindow(d);
    Window child = None;
    int cx = 0, cy = 0;
    if (!XTranslateCoordinates(d, root, root, x, y, &cx, &cy, &child) || child == None)
        return 0;
    return windowPid(d, child);
}

std::string trimmedSelection(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    std::string word = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    for (char& c : word) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ';')
            c = ' ';
    }
    if (word.size() > 256) {
        word.resize(256);
        while (!word.empty() && (static_cast<unsigned char>(word.back()) & 0xC0) == 0x80)
            word.pop_back();
        if (!word.empty() && static_cast<unsigned char>(word.back()) >= 0xC0)
            word.pop_back();
    }
    return word;
}

// How long after a request a program that did not answer the accessibility
// bus in time is asked again, and the longest time limit of a call then.
constexpr long long kAskAgainMsecs = 2000;
constexpr int kLongestCallMsecs = 1000;

std::string captureOnScreen(Display* d, int x, int y)
{
    const long long asked = nowMs();
    TextCapture::Options options;
    if (d)
        options.preferredPid = pidAtPoint(d, x, y);
    // On a busy machine a program may answer later than a call waits: it
    // is asked again, each call waiting longer, before the word counts as
    // missing. A frozen program costs the bound.
    for (bool noted = false;;) {
        const TextCapture::Result found = TextCapture::wordAtPoint(x, y, options);
        if (found.found)
            return found.word + ";" + found.context;
        if (!found.timedOut || nowMs() - asked >= kAskAgainMsecs)
            break;
        if (!noted) {
            std::fprintf(stderr, "ZizavedIV: no answer in time at (%d, %d); asking again\n", x, y);
            noted = true;
        }
        options.callTimeoutMsecs = std::min(options.callTimeoutMsecs * 2, kLongestCallMsecs);
    }
    // Fresh when the click came, however long the bus took.
    const long long changed = g_primaryChangedMs.load();
    if (d && changed >= 0 && asked - changed <= 2000) {
        const std::string word = trimmedSelection(primaryText(d));
        if (!word.empty())
            return word + ";<w>";
    }
    return ";";
}

// ---- scripted answers -----------------------------------------------------

struct Script
{
    bool active = false;
    std::string answer = ";";
    bool silent = false;
    long dieAfter = -1;
    std::string malformed;
    std::string record;
};

Script readScript(const char* path, int x, int y)
{
    Script script;
    script.active = true;
    std::ifstream file(path);
    std::string line;
    bool pointMatched = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "answer" && !pointMatched) {
            script.answer = line.size() > 7 ? line.substr(7) : std::string();
        } else if (key == "at") {
            int ax = 0, ay = 0;
            if (words >> ax >> ay && ax == x && ay == y) {
                std::string rest;
                std::getline(words, rest);
                script.answer = rest.empty() ? rest : rest.substr(1);
                pointMatched = true;
            }
        } else if (key == "silent") {
            script.silent = true;
        } else if (key == "die-after") {
            words >> script.dieAfter;
        } else if (key == "malformed") {
            words >> script.malformed;
        } else if (key == "record") {
            std::getline(words, script.record);
            script.record.erase(0, script.record.find_first_not_of(' '));
        }
    }
    for (const char* field : {"{x}", "{y}"}) {
        std::string::size_type at;
        while ((at = script.answer.find(field)) != std::string::npos)
            script.answer.replace(at, 3, std::to_string(field[1] == 'x' ? x : y));
    }
    return script;
}

bool answerScripted(const Script& script, std::uint64_t reply, long& answered)
{
    if (script.silent)
        return true;
    const std::string text = utf16le(script.answer);
    const std::string nul("\0\0", 2);
    bool ok = true;
    if (script.malformed == "odd") {
        ok = writeAll(answerFrame(reply, text + nul + "A"));
    } else if (script.malformed == "nonul") {
        ok = writeAll(answerFrame(reply, text));
    } else if (script.malformed == "huge") {
        std::string frame;
        putLe(frame, CaptureProtocol::Answer, 4);
        putLe(frame, reply, 8);
        putLe(frame, 0x40000000u, 4);
        ok = writeAll(frame + text);
    } else if (script.malformed == "badtype") {
        ok = writeAll(answerFrame(reply, text + nul, 99));
    } else if (script.malformed == "truncated") {
        std::string frame;
        putLe(frame, CaptureProtocol::Answer, 4);
        putLe(frame, reply, 8);
        putLe(frame, 64, 4);
        writeAll(frame + "ab");
        std::_Exit(4);
    } else {
        ok = writeAll(answerFrame(reply, text + nul));
    }
    ++answered;
    if (script.dieAfter >= 0 && answered >= script.dieAfter)
        std::_Exit(3);
    return ok;
}

} // namespace

int main()
{
    XInitThreads();
    // The application reads our answers; when it is gone there is no one to
    // answer and writes fail instead of ending us in the middle of a frame.
    signal(SIGPIPE, SIG_IGN);
#ifdef ZELTO_TEST_SWITCHES
    const char* fixture = std::getenv("ZELTO_CAPTURE_FIXTURE");
#else
    const char* fixture = nullptr;   // the installed program reads no fixture
#endif
    const bool scripted = fixture && *fixture;
    Display* display = nullptr;
    if (!scripted) {
        display = XOpenDisplay(nullptr);
        std::thread(watchPrimary).detach();
        if (!TextCapture::connect())
            std::fprintf(stderr, "ZizavedIV: no accessibility bus; words are taken from the PRIMARY selection only\n");
    }

    long answered = 0;
    for (;;) {
        unsigned char head[CaptureProtocol::KindBytes];
        if (!FdIo::readExactly(0, head, sizeof head))
            return 0;
        const std::uint32_t type = static_cast<std::uint32_t>(CaptureProtocol::getLe(head, 4));
        if (type == CaptureProtocol::Quit)
            return 0;
        if (type != CaptureProtocol::Request) {
            std::fprintf(stderr, "ZizavedIV: unknown frame %u\n", type);
            return 2;
        }
        unsigned char body[CaptureProtocol::RequestBytes - CaptureProtocol::KindBytes];
        if (!FdIo::readExactly(0, body, sizeof body))
            return 0;
        const std::uint64_t reply = CaptureProtocol::getLe(body, 8);
        const std::uint32_t point = static_cast<std::uint32_t>(CaptureProtocol::getLe(body + 8, 4));
        const int x = CaptureProtocol::pointX(point);
        const int y = CaptureProtocol::pointY(point);

        if (scripted) {
            const Script script = readScript(fixture, x, y);
            if (!script.record.empty()) {
                std::ofstream log(script.record, std::ios::app);
                log << x << ' ' << y << ' ' << reply << '\n';
            }
            if (!answerScripted(script, reply, answered))
                return 0;
            continue;
        }
        const std::string answer = captureOnScreen(display, x, y);
        if (!writeAll(answerFrame(reply, utf16le(answer) + std::string("\0\0", 2))))
            return 0;
    }
}

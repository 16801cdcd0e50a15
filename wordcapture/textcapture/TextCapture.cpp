#include "TextCapture.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace TextCapture {

namespace {

// Owns one GObject reference.
template <typename T>
class Ref
{
public:
    explicit Ref(T* object = nullptr) : m_object(object) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }
    void reset(T* object = nullptr)
    {
        if (m_object)
            g_object_unref(m_object);
        m_object = object;
    }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object;
};

// Every call's error is dropped: a failed call reads as "nothing there".
struct Error
{
    GError* error = nullptr;
    ~Error() { clear(); }
    GError** operator&() { clear(); return &error; }
    bool failed() const { return error != nullptr; }
    void clear()
    {
        if (error)
            g_error_free(error);
        error = nullptr;
    }
};

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py, int slack) const
    {
        return width > 0 && height > 0 && px >= x - slack && px < x + width + slack && py >= y - slack
               && py < y + height + slack;
    }
};

Rect takeRect(AtspiRect* rect)
{
    Rect r;
    if (rect) {
        r = {rect->x, rect->y, rect->width, rect->height};
        g_free(rect);
    }
    return r;
}

void freeRange(AtspiTextRange* range)
{
    if (range) {
        g_free(range->content);
        g_free(range);
    }
}

bool ensureInitialised(int timeoutMsecs)
{
    enum { Unknown, Ready, NoBus };
    static int state = Unknown;
    if (state == NoBus)
        return false;
    if (state == Unknown) {
        // 0: connected now; 1: already connected elsewhere in the process;
        // 2: no bus. The library tries only once: asked again it answers 1
        // although it has no bus, and its next call then aborts the process.
        state = atspi_init() > 1 ? NoBus : Ready;
        if (state == NoBus)
            return false;
    }
    // The default limits let a frozen program block a capture for seconds.
    atspi_set_timeout(timeoutMsecs, timeoutMsecs);
    return true;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    AtspiStateSet* set = atspi_accessible_get_state_set(accessible);
    if (!set)
        return false;
    const bool has = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return has;
}

struct Window
{
    Ref<AtspiAccessible> accessible;
    std::string toolkit;
    int rank = 0;
};

// The top-level window that contains the point: the preferred process's,
// else an active one, else the first.
Window windowAt(int x, int y, unsigned long preferredPid)
{
    Window best;
    Error error;
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return best;
    const gint apps = atspi_accessible_get_child_count(desktop.get(), &error);
    for (gint a = 0; a < apps; ++a) {
        Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), a, &error));
        if (!app)
            continue;
        const guint pid = atspi_accessible_get_process_id(app.get(), &error);
        const bool preferred = preferredPid != 0 && !error.failed() && pid == preferredPid;
        const gint windows = atspi_accessible_get_child_count(app.get(), &error);
        for (gint w = 0; w < windows && w < 64; ++w) {
            Ref<AtspiAccessible> window(atspi_accessible_get_child_at_index(app.get(), w, &error));
            if (!window || !hasState(window.get(), ATSPI_STATE_SHOWING))
                continue;
            Ref<AtspiComponent> component(atspi_accessible_get_component_iface(window.get()));
            if (!component || !atspi_component_contains(component.get(), x, y, ATSPI_COORD_TYPE_SCREEN, &error)
                || error.failed())
                continue;
            const int rank = preferred ? 3 : hasState(window.get(), ATSPI_STATE_ACTIVE) ? 2 : 1;
            if (rank > best.rank) {
                gchar* toolkit = atspi_accessible_get_toolkit_name(app.get(), &error);
                best.toolkit = toolkit ? toolkit : "";
                g_free(toolkit);
                best.accessible = std::move(window);
                best.rank = rank;
            }
        }
    }
    return best;
}

// The object with a text under the point: the deepest object there or the
// nearest of its parents up to the window itself (Qt answers the deepest
// object at once, and a text edit's viewport has no text; its parent has,
// and that parent is the window when the text edit is one).
Ref<AtspiAccessible> textObjectAt(AtspiAccessible* window, int x, int y)
{
    Ref<AtspiAccessible> node(static_cast<AtspiAccessible*>(g_object_ref(window)));
    Error error;
    for (int depth = 0; depth < 64; ++depth) {
        Ref<AtspiComponent> component(atspi_accessible_get_component_iface(node.get()));
        if (!component)
            break;
        AtspiAccessible* child =
            atspi_component_get_accessible_at_point(component.get(), x, y, ATSPI_COORD_TYPE_SCREEN, &error);
        if (!child || child == node.get()) {
            if (child)
                g_object_unref(child);
            break;
        }
        node.reset(child);
    }
    for (int up = 0; up < 5 && node; ++up) {
        if (Ref<AtspiText>(atspi_accessible_get_text_iface(node.get())))
            return node;
        if (node.get() == window)
            break;
        node.reset(atspi_accessible_get_parent(node.get(), &error));
    }
    return Ref<AtspiAccessible>();
}

// The character whose box holds the point, for texts that cannot hit-test
// (Qt's plain-text edit): a bisection to the point's line, then a walk
// along it.
gint offsetByExtents(AtspiText* text, gint count, int x, int y)
{
    Error error;
    auto box = [&](gint i) { return takeRect(atspi_text_get_character_extents(text, i, ATSPI_COORD_TYPE_SCREEN, &error)); };
    gint lo = 0, hi = count;
    while (lo < hi) {   // first character whose box does not end above the point
        const gint mid = lo + (hi - lo) / 2;
        const Rect r = box(mid);
        if (error.failed())
            return -1;
        if (r.height > 0 && r.y + r.height <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (gint i = lo, walked = 0; i < count && walked < 1000; ++i, ++walked) {
        const Rect r = box(i);
        if (error.failed() || (r.height > 0 && r.y > y))
            break;
        if (r.contains(x, y, 0))
            return i;
    }
    return -1;
}

bool isWordChar(gunichar c)
{
    return !g_unichar_isspace(c) && !g_unichar_ispunct(c) && c != 0;
}

std::vector<gunichar> decode(const std::string& text)
{
    std::vector<gunichar> chars;
    const gchar* p = text.c_str();
    const gchar* end = p + text.size();
    while (p < end && *p) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            chars.push_back(0xFFFD);
            ++p;
            continue;
        }
        chars.push_back(c);
        p = g_utf8_next_char(p);
    }
    return chars;
}

std::string encode(const std::vector<gunichar>& chars, long from, long to)
{
    std::string out;
    for (long i = from; i < to; ++i) {
        gchar buffer[6];
        out.append(buffer, static_cast<size_t>(g_unichar_to_utf8(chars[static_cast<size_t>(i)], buffer)));
    }
    return out;
}

} // namespace

bool trimWordRange(const std::string& text, long& start, long& end)
{
    const std::vector<gunichar> chars = decode(text);
    const long size = static_cast<long>(chars.size());
    start = std::max(0L, start);
    end = std::min(size, end);
    while (start < end && !isWordChar(chars[static_cast<size_t>(start)]))
        ++start;
    while (end > start && !isWordChar(chars[static_cast<size_t>(end - 1)]))
        --end;
    return start < end;
}

std::string contextAround(const std::string& text, long start, long end, int chars)
{
    std::vector<gunichar> all = decode(text);
    for (gunichar& c : all) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    const long size = static_cast<long>(all.size());
    start = std::clamp(start, 0L, size);
    end = std::clamp(end, start, size);
    const long from = std::max(0L, start - chars);
    const long to = std::min(size, end + chars);
    std::string before = encode(all, from, start);
    std::string after = encode(all, end, to);
    before.erase(0, before.find_first_not_of(' ') == std::string::npos ? before.size() : before.find_first_not_of(' '));
    const std::string::size_type last = after.find_last_not_of(' ');
    after.erase(last == std::string::npos ? 0 : last + 1);
    return before + "<w>" + after;
}

bool connect(const Options& options)
{
    return ensureInitialised(options.callTimeoutMsecs);
}

namespace {

Result searchAtPoint(int x, int y, const Options& options)
{
    Result result;
    Window window = windowAt(x, y, options.preferredPid);
    if (!window.accessible)
        return result;
    Ref<AtspiAccessible> object = textObjectAt(window.accessible.get(), x, y);
    if (!object)
        return result;
    Ref<AtspiText> text(atspi_accessible_get_text_iface(object.get()));
    Error error;
    const gint count = atspi_text_get_character_count(text.get(), &error);
    if (error.failed() || count <= 0)
        return result;

    gint offset = atspi_text_get_offset_at_point(text.get(), x, y, ATSPI_COORD_TYPE_SCREEN, &error);
    if (error.failed())
        offset = -1;
    if (offset < 0)
        offset = offsetByExtents(text.get(), count, x, y);
    // -1 would be read as the first word, and asking at the text's length
    // hangs Qt's line edit: both are misses.
    if (offset < 0 || offset >= count)
        return result;

    long start = -1, end = -1;
    if (AtspiTextRange* range = atspi_text_get_string_at_offset(text.get(), offset, ATSPI_TEXT_GRANULARITY_WORD, &error)) {
        if (!error.failed() && range->start_offset >= 0 && range->end_offset > range->start_offset) {
            start = range->start_offset;
            end = range->end_offset;
        }
        freeRange(range);
    }
    if (start < 0) {   // Qt answers only the older call
        if (AtspiTextRange* range =
                atspi_text_get_text_at_offset(text.get(), offset, ATSPI_TEXT_BOUNDARY_WORD_START, &error)) {
            if (!error.failed() && range->start_offset >= 0 && range->end_offset > range->start_offset) {
                start = range->start_offset;
                end = range->end_offset;
            }
            freeRange(range);
        }
    }
    if (start < 0 || end > count)
        return result;

    // The text around the word, with the character range made relative to it.
    const long from = std::max(0L, start - options.contextChars);
    const long to = std::min(static_cast<long>(count), end + options.contextChars);
    gchar* piece = atspi_text_get_text(text.get(), static_cast<gint>(from), static_cast<gint>(to), &error);
    if (!piece || error.failed()) {
        g_free(piece);
        return result;
    }
    const std::string around(piece);
    g_free(piece);
    long wordStart = start - from, wordEnd = end - from;
    if (!trimWordRange(around, wordStart, wordEnd))
        return result;

    // Toolkits snap a point in blank space to the nearest character: the
    // word's own box must hold the point.
    const Rect box = takeRect(atspi_text_get_range_extents(text.get(), static_cast<gint>(from + wordStart),
                                                          static_cast<gint>(from + wordEnd), ATSPI_COORD_TYPE_SCREEN,
                                                          &error));
    bool hit = box.contains(x, y, 2);
    if (!hit && window.toolkit == "Qt" && box.width > 0 && x >= box.x - 2 && x < box.x + box.width + 2
        && !hasState(object.get(), ATSPI_STATE_MULTI_LINE)) {
        // Qt's line edit (its one-line text) reports its boxes at the
        // widget's top: there only x is the word's, and y is checked
        // against the widget.
        Ref<AtspiComponent> component(atspi_accessible_get_component_iface(object.get()));
        if (component) {
            const Rect widget = takeRect(atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error));
            hit = widget.contains(x, y, 0);
        }
    }
    if (!hit)
        return result;

    if (options.wholeText) {
        gchar* all = atspi_text_get_text(text.get(), 0, count, &error);
        if (!all || error.failed()) {
            g_free(all);
            return result;
        }
        result.text = all;
        g_free(all);
        result.wordStart = from + wordStart;
        result.wordEnd = from + wordEnd;
    }
    const std::vector<gunichar> chars = decode(around);
    result.word = encode(chars, wordStart, wordEnd);
    result.context = contextAround(around, wordStart, wordEnd, options.contextChars);
    result.found = true;
    return result;
}

} // namespace

Result wordAtPoint(int x, int y, const Options& options)
{
    if (!ensureInitialised(options.callTimeoutMsecs))
        return Result();
    // The library drops the error of most calls that ran out of time, so
    // the time spent tells: a call gives up only once its limit has passed.
    const auto started = std::chrono::steady_clock::now();
    Result result = searchAtPoint(x, y, options);
    result.timedOut = !result.found
                      && std::chrono::steady_clock::now() - started
                             >= std::chrono::milliseconds(options.callTimeoutMsecs);
    return result;
}

} // namespace TextCapture

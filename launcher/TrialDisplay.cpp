#include "TrialDisplay.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// How long the X server has to answer a question: a server that is
// stopped, or too busy, holds the watch no longer than this.
const int kAnswerMsecs = 1000;

// The reply to request `sequence`, waited for at most kAnswerMsecs on the
// connection's own descriptor (xcb reads it without blocking); null when
// none came in time, the request failed or the connection broke. A reply
// that comes later is thrown away.
void* replyWithin(xcb_connection_t* connection, unsigned int sequence)
{
    if (xcb_flush(connection) <= 0)
        return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMsecs);
    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection, sequence, &reply, &error)) {
            std::free(error);
            return reply;
        }
        if (xcb_connection_has_error(connection))
            return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            xcb_discard_reply(connection, sequence);
            return nullptr;
        }
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, int(left)) < 0 && errno != EINTR)
            return nullptr;
    }
}

xcb_connection_t* openDisplay()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (connection && xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

} // namespace

bool TrialDisplay::onX()
{
    const char* platforms = std::getenv("QT_QPA_PLATFORM");
    if (!platforms || !*platforms)
        return true;
    const std::string first = std::string(platforms).substr(0, std::strcspn(platforms, ";:"));
    return first.empty() || first == "xcb";
}

bool TrialDisplay::reachable()
{
    if (!onX())
        return true;
    xcb_connection_t* connection = openDisplay();
    if (!connection)
        return false;
    xcb_disconnect(connection);
    return true;
}

bool TrialDisplay::startedAfter(const struct timespec& since)
{
    if (!onX())
        return false;
    // ":N", ":N.S", "unix:N": a local server, listening in /tmp/.X11-unix.
    const char* name = std::getenv("DISPLAY");
    if (!name)
        return false;
    std::string display(name);
    if (display.compare(0, 5, "unix:") == 0)
        display.erase(0, 4);
    if (display.size() < 2 || display[0] != ':')
        return false;
    const std::string number = display.substr(1, display.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    struct stat socket {};
    if (::lstat(("/tmp/.X11-unix/X" + number).c_str(), &socket) != 0 || !S_ISSOCK(socket.st_mode))
        return false;
    return socket.st_mtim.tv_sec > since.tv_sec
        || (socket.st_mtim.tv_sec == since.tv_sec && socket.st_mtim.tv_nsec > since.tv_nsec);
}

TrialDisplay::TrialDisplay()
{
    if (!onX())
        return;
    m_connection = openDisplay();
    if (!m_connection)
        return;
    static const char kName[] = "_NET_WM_PID";
    auto* atom = static_cast<xcb_intern_atom_reply_t*>(
        replyWithin(m_connection, xcb_intern_atom(m_connection, 0, sizeof(kName) - 1, kName).sequence));
    if (atom) {
        m_pidAtom = atom->atom;
        std::free(atom);
    }
}

TrialDisplay::~TrialDisplay()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool TrialDisplay::lost() const
{
    if (!m_connection)
        return false;
    // A round trip notices a server that has gone; one that does not
    // answer in time (stopped) has not gone.
    std::free(replyWithin(m_connection, xcb_get_input_focus(m_connection).sequence));
    return xcb_connection_has_error(m_connection) != 0;
}

bool TrialDisplay::shows(std::uint32_t window, pid_t pid) const
{
    if (!m_connection || window == 0 || m_pidAtom == 0)
        return false;
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(m_connection, window);
    const xcb_get_property_cookie_t pidCookie =
        xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    auto* attributes =
        static_cast<xcb_get_window_attributes_reply_t*>(replyWithin(m_connection, attributesCookie.sequence));
    auto* property = static_cast<xcb_get_property_reply_t*>(
        attributes ? replyWithin(m_connection, pidCookie.sequence) : nullptr);
    if (!attributes)
        xcb_discard_reply(m_connection, pidCookie.sequence);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
        && !attributes->override_redirect;
    const bool owned = property && property->format == 32 && xcb_get_property_value_length(property) == 4
        && *static_cast<const std::uint32_t*>(xcb_get_property_value(property)) == static_cast<std::uint32_t>(pid);
    std::free(attributes);
    std::free(property);
    return viewable && owned;
}

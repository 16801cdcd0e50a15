#include "TrialDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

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

TrialDisplay::TrialDisplay()
{
    if (!onX())
        return;
    m_connection = openDisplay();
    if (!m_connection)
        return;
    static const char kName[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof(kName) - 1, kName), nullptr);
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
    // A round trip notices a server that has gone.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return xcb_connection_has_error(m_connection) != 0;
}

bool TrialDisplay::shows(std::uint32_t window, pid_t pid) const
{
    if (!m_connection || window == 0 || m_pidAtom == 0)
        return false;
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(m_connection, window);
    const xcb_get_property_cookie_t pidCookie =
        xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr);
    xcb_get_property_reply_t* property = xcb_get_property_reply(m_connection, pidCookie, nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
        && !attributes->override_redirect;
    const bool owned = property && property->format == 32 && xcb_get_property_value_length(property) == 4
        && *static_cast<const std::uint32_t*>(xcb_get_property_value(property)) == static_cast<std::uint32_t>(pid);
    std::free(attributes);
    std::free(property);
    return viewable && owned;
}

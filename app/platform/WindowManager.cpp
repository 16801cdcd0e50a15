/*
 * Finds out in two property reads whether a window manager runs: the first takes a window id from
 * the root window, the second takes that window's own entry, and the two ids have to agree. A
 * display that cannot be reached is answered with true, like a platform without X.
 */
#include "platform/WindowManager.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The window a window property names, or none; an error (the window is
// gone) is an answer too.
xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    std::free(error);
    if (!reply)
        return XCB_WINDOW_NONE;
    xcb_window_t named = XCB_WINDOW_NONE;
    // Window ids are 32-bit items and the length is in bytes, so 4 means one whole id; a missing
    // property has no type and fails here.
    if (reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

} // namespace

bool windowManagerRuns()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return true;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    bool runs = false;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 means only if it exists: a name nobody has interned gives XCB_ATOM_NONE, and the
    // answer stays false.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE && screens.rem > 0) {
        const xcb_window_t check = windowProperty(connection, screens.data->root, atom->atom);
        // The root's property can outlive the manager that set it, so a stale id must not count.
        runs = check != XCB_WINDOW_NONE && windowProperty(connection, check, atom->atom) == check;
    }
    std::free(atom);
    xcb_disconnect(connection);
    return runs;
}

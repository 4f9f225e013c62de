/*
 * Passes workspace and stacking wishes to an X11 window manager over Qt's own xcb connection. An
 * unmapped window gets its properties written directly, while for a mapped one a client message
 * goes to the root window, where the manager listens. Both ways need atoms, looked up by name and
 * cached, and both end with a flush. Without xcb support the functions do nothing and available()
 * is false.
 */
#include "windowhints.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

#if defined(QUILLMOTE_HAVE_XCB)
#include <xcb/xcb.h>

#include <QByteArray>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#endif

namespace windowhints {

#if defined(QUILLMOTE_HAVE_XCB)

namespace {

// The EWMH value of _NET_WM_DESKTOP for a window on all desktops.
constexpr quint32 allDesktops = 0xFFFFFFFF;
constexpr quint32 stateRemove = 0;
constexpr quint32 stateAdd = 1;
constexpr quint32 sourceApplication = 1;

// Null before the application object exists and on platforms other than X11. The connection
// belongs to Qt and must not be closed here.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The static cache has no lock, so calls have to come from one thread. A failed lookup is not
// cached and is tried again next time.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // Asked once per name and connection: an atom never changes on a server.
    static xcb_connection_t* cachedFor = nullptr;
    static std::map<std::string, xcb_atom_t> cache;
    if (cachedFor != c) {
        cache.clear();
        cachedFor = c;
    }
    if (const auto known = cache.find(name); known != cache.end())
        return known->second;
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (out != XCB_ATOM_NONE)
        cache.emplace(name, out);
    return out;
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    // If the query fails, for example because the window is gone, the first screen's root stands
    // in.
    const xcb_window_t root =
        tree ? tree->root : xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::free(tree);
    return root;
}

// Reads a property as a list of 32-bit values; one that is absent or of another type gives an
// empty list. The limit of 1024 counts 32-bit units, not bytes.
std::vector<quint32> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, window, property, type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<quint32> out;
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make three values.
        out.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

// Only queues the event; the caller flushes. The five values fill the event's 20 data bytes
// exactly.
void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                std::array<quint32, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data.data(), sizeof(event.data.data32));
    // A window manager selects these substructure events on the root, so this mask is what makes
    // the message reach it.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

bool available()
{
    return connection() != nullptr;
}

void setOnAllWorkspaces(QWindow& window, bool on)
{
    xcb_connection_t* c = connection();
    if (c == nullptr)
        return;
    // A window never mapped before has neither hint: nothing to take off, and
    // no round trips to the server for each window of a launch.
    const char* const mappedBefore = "_quillmote_hinted";
    if (!window.isVisible() && !on && !window.property(mappedBefore).toBool()) {
        window.setProperty(mappedBefore, true);
        return;
    }
    // Also set when turning on, so that a later call with off, made while the window is hidden,
    // goes on to remove the hints.
    window.setProperty(mappedBefore, true);
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t netState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (netState == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE)
        return;

    if (!window.isVisible()) {
        // The write below replaces the whole property, so the other states are read first and put
        // back. Erasing sticky before adding it keeps it from being listed twice.
        std::vector<quint32> states = cardinals(c, id, netState, XCB_ATOM_ATOM);
        std::erase(states, sticky);
        if (on)
            states.push_back(sticky);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netState, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());
        if (on) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                                &allDesktops);
        } else {
            // With no desktop property the manager is free to place the window itself.
            xcb_delete_property(c, id, desktop);
        }
        // xcb buffers requests, and these should be at the server before the window is mapped.
        xcb_flush(c);
        return;
    }

    const xcb_window_t root = rootOf(c, id);
    // The values are the action, the state to change, an unused second state and the sender's
    // kind, here an application.
    sendToRoot(c, root, id, netState,
               {on ? stateAdd : stateRemove, sticky, 0, sourceApplication, 0});
    // Off: back onto the workspace in view.
    quint32 target = allDesktops;
    if (!on) {
        const std::vector<quint32> current =
            cardinals(c, root, atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
        // A manager that does not publish the current desktop gives an empty list; the first
        // desktop, number 0, is used then.
        target = current.empty() ? 0 : current.front();
    }
    sendToRoot(c, root, id, desktop, {target, sourceApplication, 0, 0, 0});
    xcb_flush(c);
}

// Only a request, which the manager may decline. A window that is not visible is left alone.
void setKeptBelow(QWindow& window, bool below)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || !window.isVisible())
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t netState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t belowState = atom(c, "_NET_WM_STATE_BELOW");
    if (netState == XCB_ATOM_NONE || belowState == XCB_ATOM_NONE)
        return;
    sendToRoot(c, rootOf(c, id), id, netState,
               {below ? stateAdd : stateRemove, belowState, 0, sourceApplication, 0});
    xcb_flush(c);
}

#else

bool available()
{
    return false;
}

// Empty versions, so callers need no platform checks of their own.
void setOnAllWorkspaces(QWindow&, bool) {}

void setKeptBelow(QWindow&, bool) {}

#endif

} // namespace windowhints

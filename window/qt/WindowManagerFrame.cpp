/*
 * Finds out how wide a frame an X11 window manager will put around a window, in two steps. ask()
 * checks on the root window that the window manager takes the question, sends it, and returns an
 * object holding the window's id and the atom of the property to read. extents() later polls that
 * property, so the caller can do other work while the answer is on its way. An object whose window
 * id is still 0 has asked nothing, and extents() then returns empty margins without waiting.
 */
#include "WindowManagerFrame.h"

#include <xcb/xcb.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A window manager that has said it answers, but has not, is given this long.
constexpr qint64 kAnswerMilliseconds = 50;

// xcb allocates each reply with malloc and leaves it to the caller, so it must go back through
// free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Only queues the request; atomOf collects the reply. Sending all three names before waiting for
// the first costs about one round trip instead of three.
xcb_intern_atom_cookie_t internAtom(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether the window manager lists `atom` among what it supports.
bool supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supportedAtom,
               xcb_atom_t atom) {
    // The length is counted in 32-bit units: at most 4096 atoms are read, and one listed after
    // those counts as not supported.
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supportedAtom, XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    if (reply == nullptr || reply->type != XCB_ATOM_ATOM || reply->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 40 bytes are 10 atoms.
    const auto count =
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

}  // namespace

WindowManagerFrame WindowManagerFrame::ask(QWidget* window) {
    WindowManagerFrame frame;
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return frame;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto supportedCookie = internAtom(connection, "_NET_SUPPORTED");
    const auto requestCookie = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const auto extentsCookie = internAtom(connection, "_NET_FRAME_EXTENTS");
    const xcb_atom_t supportedAtom = atomOf(connection, supportedCookie);
    const xcb_atom_t request = atomOf(connection, requestCookie);
    const xcb_atom_t extents = atomOf(connection, extentsCookie);
    if (screen == nullptr || supportedAtom == XCB_ATOM_NONE || request == XCB_ATOM_NONE ||
        extents == XCB_ATOM_NONE || !supported(connection, screen->root, supportedAtom, request)) {
        return frame;
    }
    frame.window_ = static_cast<xcb_window_t>(window->winId());
    frame.extentsAtom_ = extents;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = frame.window_;
    message.type = request;
    static_assert(sizeof(message) == 32, "xcb_send_event sends an X event's 32 bytes");
    // Sent to the root window, where the window manager listens with these masks; the message's
    // own window field says which window is meant.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // xcb buffers requests; without this the question could stay unsent until extents() asks for
    // its first reply.
    xcb_flush(connection);
    return frame;
}

QMargins WindowManagerFrame::extents() const {
    xcb_connection_t* connection = window_ != 0 ? x11Connection() : nullptr;
    if (connection == nullptr) {
        return {};
    }
    // The answer is a property set on the window, usually within a
    // millisecond; asked for again until it is there.
    QElapsedTimer waited;
    waited.start();
    // Each pass blocks for one round trip to the server. The limit is tested only between passes,
    // so the property is read at least once.
    do {
        const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window_, extentsAtom_, XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        // A property not yet set comes back with type None and format 0, which keeps the loop
        // going; 16 bytes are the four 32-bit widths.
        if (reply != nullptr && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
            xcb_get_property_value_length(reply.get()) == 16) {
            // QMargins takes left, top, right, bottom, so 1, 2, 30, 4 in the property becomes
            // QMargins(1, 30, 2, 4).
            const auto* widths =
                static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            // The property's order: left, right, top, bottom.
            return {static_cast<int>(widths[0]), static_cast<int>(widths[2]),
                    static_cast<int>(widths[1]), static_cast<int>(widths[3])};
        }
    } while (!waited.hasExpired(kAnswerMilliseconds));
    return {};
}

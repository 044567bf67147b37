// Watches an X display for the next top-level window to become viewable and
// prints when it did, on the monotonic clock that the driver also reads:
//
//   ready                       once it is listening; start the program then
//   mapped <ns> <window> <pid>  the client and its frame both mapped
//
// With a reparenting window manager the client is mapped inside a frame, and
// it is on the screen only once both are mapped, in whichever order.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

namespace {

// Follows new top-level windows through X events until one client and its frame are both mapped,
// then prints that moment and ends. main selects events on the root before it prints "ready", and
// each later event updates three maps: the clients, the client each frame holds, and the frames'
// mapped state. Reparent and map events both end in the same viewable check, because either may be
// the one that completes the pair.
std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The frame stays XCB_NONE until a reparent names one, and a client without a frame does not count
// as viewable.
struct Tracked {
    bool mapped = false;
    xcb_window_t frame = XCB_NONE;
};

// Only queues the request; a later flush or wait for a reply sends it. If the window is already
// gone, the error arrives in the event loop with response type 0 and falls to the default case.
void listen(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask) {
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

// Waits for the server's answer. Requests are handled in order, so a selection queued by listen
// just before is in force when the state is read, and a map is either seen here or reported later.
// A client mapped inside an unmapped frame is "unviewable", which counts as mapped here. A failed
// query gives false.
bool isMapped(xcb_connection_t* connection, xcb_window_t window) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &std::free);
    return reply != nullptr && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0,
                            static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name),
            nullptr),
        &std::free);
    return reply != nullptr ? reply->atom : XCB_NONE;
}

// Reads one 32-bit item of the property, and gives 0 when the query fails or the window does not
// carry it.
std::uint32_t windowPid(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr),
        &std::free);
    if (reply == nullptr || xcb_get_property_value_length(reply.get()) < 4) {
        return 0;
    }
    return *static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
}

}  // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "mapwatch: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    listen(connection, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    // A round trip: the selection is in force before the program can start.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("ready\n");
    // Into a pipe stdout is fully buffered, so without the flush the reader would wait for "ready"
    // while this waits for events.
    std::fflush(stdout);

    std::map<xcb_window_t, Tracked> clients;
    std::map<xcb_window_t, xcb_window_t> frames;  // frame -> client
    std::map<xcb_window_t, bool> frameMapped;

    const auto viewable = [&](xcb_window_t client) {
        const Tracked& tracked = clients[client];
        return tracked.mapped && tracked.frame != XCB_NONE && frameMapped[tracked.frame];
    };
    // The 0 it returns becomes the exit status of main.
    const auto done = [&](xcb_window_t client) {
        std::printf("mapped %lld %u %u\n", static_cast<long long>(monotonicNs()), client,
                    windowPid(connection, client));
        std::fflush(stdout);
        return 0;
    };

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        // The top bit marks events sent by another client; masking it leaves the plain event type.
        switch (event->response_type & 0x7F) {
            case XCB_CREATE_NOTIFY: {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                // Skips windows deeper than the top level, those that bypass the window manager
                // such as menus, and known frames. A new frame may still enter as a client, until
                // a reparent shows what it is.
                if (created->parent != root || created->override_redirect != 0 ||
                    frames.contains(created->window)) {
                    break;
                }
                listen(connection, created->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
                // It may have been mapped before the selection took effect.
                clients[created->window].mapped = isMapped(connection, created->window);
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                const auto* moved = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                const auto found = clients.find(moved->window);
                // A move back to the root means that the window has left its frame, not gained
                // one.
                if (found == clients.end() || moved->parent == root) {
                    break;
                }
                found->second.frame = moved->parent;
                frames[moved->parent] = moved->window;
                clients.erase(moved->parent);  // the frame is not a client of its own
                listen(connection, moved->parent, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
                // A map noted while the frame was still tracked as a client went with the erased
                // entry, so the state is asked of the server again.
                frameMapped[moved->parent] = isMapped(connection, moved->parent);
                if (viewable(moved->window)) {
                    return done(moved->window);
                }
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                xcb_window_t client = XCB_NONE;
                // A frame's map is credited to its client. If client 5 is mapped first, the check
                // fails on its frame 9; when 9 is mapped, this lookup leads back to 5 and the
                // check succeeds.
                if (const auto frame = frames.find(map->window); frame != frames.end()) {
                    frameMapped[map->window] = true;
                    client = frame->second;
                } else if (const auto found = clients.find(map->window); found != clients.end()) {
                    found->second.mapped = true;
                    client = map->window;
                }
                if (client != XCB_NONE && viewable(client)) {
                    return done(client);
                }
                break;
            }
            default:
                break;
        }
    }
    std::fprintf(stderr, "mapwatch: the display went away\n");
    return 2;
}

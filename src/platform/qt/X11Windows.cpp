// Bringing another program's window to the front on X11, as a pager does.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/QtProcesses.h"

namespace kolt {

namespace {

// xcb hands back each reply as memory allocated by malloc, so std::free is used as the deleter to
// release it when the pointer goes out of scope.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

class X11 {
  public:
    // With no display name given, xcb_connect uses DISPLAY. It returns a connection object even
    // when connecting fails, which is why ok() checks for an error instead of testing for null.
    X11() : c_(xcb_connect(nullptr, nullptr)) {}
    ~X11() { xcb_disconnect(c_); }
    X11(const X11&) = delete;
    X11& operator=(const X11&) = delete;

    bool ok() const { return xcb_connection_has_error(c_) == 0; }
    xcb_connection_t* c() const { return c_; }
    // This is the root window of the first screen in the server's setup list.
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    // The second argument of xcb_intern_atom is 0 (only_if_exists off), so the server creates an
    // atom it does not know yet. XCB_ATOM_NONE comes back only when no reply arrives.
    xcb_atom_t atom(const char* name) const {
        auto r = owned(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    // A property's 32-bit values, or its bytes as text.
    std::vector<std::uint32_t> cardinals(xcb_window_t w, xcb_atom_t property,
                                         xcb_atom_t type) const {
        // At most 4096 32-bit values are read. A missing property, a different type or a
        // non-32-bit format gives an empty vector. The value length is in bytes, so 12 bytes give
        // three values.
        auto r = owned(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, property, type, 0, 4096), nullptr));
        if (!r || r->format != 32) return {};
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
        return {v, v + xcb_get_property_value_length(r.get()) / 4};
    }
    std::optional<std::string> text(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const {
        // The length argument counts 32-bit units, so up to 4096 bytes of text are read and a
        // longer title is cut short. An empty property is reported the same way as a missing one.
        auto r = owned(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, property, type, 0, 1024), nullptr));
        if (!r || r->format != 8 || xcb_get_property_value_length(r.get()) == 0)
            return std::nullopt;
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    }

    // Hidden windows (a program's own helpers, its closed dialogs) cannot
    // take the keyboard.
    bool shown(xcb_window_t w) const {
        auto r =
            owned(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
        return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::vector<xcb_window_t> children(xcb_window_t w) const {
        // An empty list comes back when the query gets no reply, for example for a window that has
        // since been destroyed.
        auto r = owned(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!r) return {};
        const xcb_window_t* v = xcb_query_tree_children(r.get());
        return {v, v + xcb_query_tree_children_length(r.get())};
    }

  private:
    xcb_connection_t* c_;
};

}  // namespace

// Returns false without a DISPLAY, without a connection, or when no shown window matches. A
// non-empty titleStart matches by title prefix and ignores pid; only an empty titleStart compares
// _NET_WM_PID.
bool QtProcesses::activateWindow(const std::string& titleStart, int pid) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    X11 x;
    if (!x.ok()) return false;
    const xcb_atom_t utf8 = x.atom("UTF8_STRING");
    const xcb_atom_t netName = x.atom("_NET_WM_NAME");
    const xcb_atom_t netPid = x.atom("_NET_WM_PID");
    const xcb_atom_t netActive = x.atom("_NET_ACTIVE_WINDOW");
    const auto matches = [&](xcb_window_t w) {
        if (!x.shown(w)) return false;
        if (!titleStart.empty()) {
            auto title = x.text(w, netName, utf8);
            if (!title) title = x.text(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            // rfind starting at position 0 can only match at the start, so this is a prefix test:
            // "Hub" matches "Hub - COM3" but not "My Hub".
            return title && title->rfind(titleStart, 0) == 0;
        }
        const auto pids = x.cardinals(w, netPid, XCB_ATOM_CARDINAL);
        return !pids.empty() && static_cast<int>(pids[0]) == pid;
    };

    // The window manager's list of client windows; without one, the
    // top-level windows and, under a reparenting manager, their children.
    std::vector<xcb_window_t> candidates =
        x.cardinals(x.root(), x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // The fallback looks only one level below the root; a window nested deeper is not found.
    if (candidates.empty()) {
        for (const xcb_window_t top : x.children(x.root())) {
            candidates.push_back(top);
            for (const xcb_window_t inner : x.children(top))
                candidates.push_back(inner);
        }
    }
    std::optional<xcb_window_t> found;
    // The first matching window in list order is taken, even if a later one also matches.
    for (const xcb_window_t w : candidates) {
        if (matches(w)) {
            found = w;
            break;
        }
    }
    if (!found) return false;

    // The root's _NET_SUPPORTED list of atoms says whether the window manager handles
    // _NET_ACTIVE_WINDOW requests.
    const auto supported = x.cardinals(x.root(), x.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (std::find(supported.begin(), supported.end(), netActive) != supported.end()) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = *found;
        ev.type = netActive;
        ev.data.data32[0] = 2;  // as a pager, which a window manager does not refuse
        ev.data.data32[1] = XCB_CURRENT_TIME;
        // The message is sent to the root with the substructure masks, where the window manager
        // receives client requests of this kind.
        xcb_send_event(x.c(), 0, x.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    } else {
        // Without that support, the window is raised to the top of the stack and given the input
        // focus directly.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x.c(), *found, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(x.c(), XCB_INPUT_FOCUS_POINTER_ROOT, *found, XCB_CURRENT_TIME);
    }
    // Done before the connection closes.
    owned(xcb_get_input_focus_reply(x.c(), xcb_get_input_focus(x.c()), nullptr));
    // True means a request was sent, not that the window is now in front.
    return true;
}

}  // namespace kolt

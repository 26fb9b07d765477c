/*
 * Answers whether a compositing manager runs. On X11 it asks whether the connection screen's
 * _NET_WM_CM_S selection has an owner, on Wayland the answer is yes, and elsewhere no. The
 * constructor makes the connection and the selection atom once and keeps them in Connection, whose
 * destructor disconnects. Each query then sends one get-selection-owner request.
 */
#include "platform/compositor.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace ostra::platform {

struct X11CompositorQuery::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_atom_t selection = XCB_ATOM_NONE;
    ~Connection() {
        if (xcb)
            xcb_disconnect(xcb);
    }
};

X11CompositorQuery::X11CompositorQuery(const QByteArray& displayName)
    : c_(std::make_unique<Connection>()) {
    int screen = 0;
    xcb_connection_t* xcb =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screen);
    if (!xcb || xcb_connection_has_error(xcb)) {
        if (xcb)
            xcb_disconnect(xcb);  // a failed connection must still be freed
        return;
    }
    c_->xcb = xcb;
    // The manager of screen N owns the selection named after that screen.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    // Interning with only_if_exists 0 creates the atom when needed. Without a reply the selection
    // stays NONE, and every query answers false.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        xcb, xcb_intern_atom(xcb, 0, uint16_t(name.size()), name.c_str()), nullptr);
    if (reply) {
        c_->selection = reply->atom;
        std::free(reply);
    }
}

X11CompositorQuery::~X11CompositorQuery() = default;

bool X11CompositorQuery::Connected() const {
    return c_->xcb && !xcb_connection_has_error(c_->xcb);
}

bool X11CompositorQuery::CompositingManagerRunning() {
    if (!Connected() || c_->selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        c_->xcb, xcb_get_selection_owner(c_->xcb, c_->selection), nullptr);
    if (!reply)
        return false;
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

CompositorQuery::CompositorQuery(const QString& platformName) : platform_(platformName) {
    // Only the xcb platform opens a connection. Other platforms keep `x11_` null, so unless they
    // are Wayland they answer false.
    if (platform_ == u"xcb")
        x11_ = std::make_unique<X11CompositorQuery>();
}

CompositorQuery::~CompositorQuery() = default;

bool CompositorQuery::CompositingManagerRunning() {
    // A Wayland compositor is what draws every window there.
    if (platform_.startsWith(u"wayland"))
        return true;
    return x11_ && x11_->CompositingManagerRunning();
}

}  // namespace ostra::platform

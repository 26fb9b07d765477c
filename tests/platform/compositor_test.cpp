// The compositing manager question: Wayland always composites, offscreen never; on an X server
// the answer follows the owner of the screen's compositing manager selection, which this test
// takes and gives up itself as a compositing manager would when it starts and stops.
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/compositor.h"
#include "support/display_servers.h"

using namespace ostra;

TEST(CompositorQuery, ByWindowingSystem) {
    EXPECT_TRUE(platform::CompositorQuery("wayland").CompositingManagerRunning());
    EXPECT_TRUE(platform::CompositorQuery("wayland-egl").CompositingManagerRunning());
    EXPECT_FALSE(platform::CompositorQuery("offscreen").CompositingManagerRunning());
    EXPECT_FALSE(platform::CompositorQuery("minimal").CompositingManagerRunning());
}

TEST(CompositorQuery, NoXServerMeansNone) {
    platform::X11CompositorQuery query(":4711");  // nothing listens there
    EXPECT_FALSE(query.Connected());
    EXPECT_FALSE(query.CompositingManagerRunning());
}

namespace {

// Takes the selection `_NET_WM_CM_S0` on `display` as a compositing manager does; gives it up
// when destroyed (the connection closes).
struct SelectionOwner {
    explicit SelectionOwner(const QByteArray& display) {
        xcb = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(xcb))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
        const xcb_window_t window = xcb_generate_id(xcb);
        xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, 13, "_NET_WM_CM_S0"), nullptr);
        if (atom) {
            xcb_set_selection_owner(xcb, window, atom->atom, XCB_CURRENT_TIME);
            std::free(atom);
        }
        // The owner is set once the server has seen the request.
        std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    }
    ~SelectionOwner() { xcb_disconnect(xcb); }
    xcb_connection_t* xcb = nullptr;
};

}  // namespace

TEST(CompositorQuery, FollowsTheSelectionOwnerOnAnXServer) {
    if (!test::XvfbServer::Installed())
        GTEST_SKIP() << "Xvfb is not installed";
    test::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Start());
    const QByteArray display = xvfb.Display().toLatin1();
    platform::X11CompositorQuery query(display);
    ASSERT_TRUE(query.Connected());
    EXPECT_FALSE(query.CompositingManagerRunning());  // a bare X server
    {
        SelectionOwner manager(display);
        EXPECT_TRUE(query.CompositingManagerRunning());
    }
    // The manager stopped: its selection goes with its connection, once the server has seen
    // the connection close.
    QDeadlineTimer deadline(20000);
    while (query.CompositingManagerRunning() && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_FALSE(query.CompositingManagerRunning());
}

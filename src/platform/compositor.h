// Whether a compositing manager draws the desktop's windows, so that a window may be see-through
// with per-pixel alpha: always on Wayland; on X11 when the compositing manager's selection of
// the screen has an owner; never elsewhere (offscreen, a framebuffer).
#pragma once

#include <QString>

#include <memory>

namespace ostra::platform {

// Asks one X display, over a connection kept open so that the question can be asked again
// cheaply (a compositing manager may start or stop while the launcher runs).
class X11CompositorQuery {
  public:
    // `displayName` empty: $DISPLAY.
    explicit X11CompositorQuery(const QByteArray& displayName = {});
    ~X11CompositorQuery();
    X11CompositorQuery(const X11CompositorQuery&) = delete;
    X11CompositorQuery& operator=(const X11CompositorQuery&) = delete;

    // An X server answered.
    bool Connected() const;
    // The `_NET_WM_CM_S<screen>` selection of the connection's screen has an owner; false
    // when no X server answers.
    bool CompositingManagerRunning();

  private:
    struct Connection;
    std::unique_ptr<Connection> c_;
};

// For the windowing system Qt runs on (QGuiApplication::platformName()).
class CompositorQuery {
  public:
    explicit CompositorQuery(const QString& platformName);
    ~CompositorQuery();
    bool CompositingManagerRunning();

  private:
    QString platform_;
    std::unique_ptr<X11CompositorQuery> x11_;
};

}  // namespace ostra::platform

#include "integration/screen_probe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>

#include "support/display_servers.h"

namespace ostra::test {

bool Installed(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The part of `shot` at `at` that looks like `expected` (each channel within 40), over the
// pixels of `region` (in `expected`'s coordinates) that `expected` draws opaque.
double Likeness(const QImage& shot, QPoint at, const QImage& expected, const QRect& region) {
    int alike = 0, counted = 0;
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2) {
            const QColor want = expected.pixelColor(x, y);
            if (want.alpha() < 255 || !shot.rect().contains(at + QPoint(x, y)))
                continue;
            const QColor got = shot.pixelColor(at + QPoint(x, y));
            ++counted;
            if (std::abs(got.red() - want.red()) <= 40 &&
                std::abs(got.green() - want.green()) <= 40 &&
                std::abs(got.blue() - want.blue()) <= 40)
                ++alike;
        }
    return counted ? double(alike) / counted : 0;
}

// The X windows below the root, from the bottom of the stack to the top.
QList<quint32> XStack(const QString& display) {
    QList<quint32> stack;
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    if (!xcb_connection_has_error(c)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) stack << children[i];
            std::free(tree);
        }
    }
    xcb_disconnect(c);
    return stack;
}

// The X screen's root window as it is shown: a picture of the screen, not of a widget.
QImage XScreen(const QString& display) {
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    QImage picture;
    if (!xcb_connection_has_error(c)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, ~0u),
            nullptr);
        if (reply) {
            // A 24-bit screen: 32 bits a pixel, blue first.
            picture = QImage(xcb_get_image_data(reply), screen->width_in_pixels,
                             screen->height_in_pixels, QImage::Format_RGB32)
                          .copy();
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return picture;
}

// xdotool on `display`; its output, trimmed, or nothing when it failed.
std::optional<QByteArray> XDoTool(const QString& display, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    QByteArray out;
    if (test::RunTool("xdotool", args, &out, env) != 0)
        return std::nullopt;
    return out.trimmed();
}

// Polls `done` for 20 s at most.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 600; ++i) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

// The visible window titled exactly `title` on an X display: its place on the screen, through
// xdotool (20 s at most for it to appear).
std::optional<QRect> XWindow(const QString& display, const QString& title) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    for (int i = 0; i < 600; ++i) {
        QByteArray out;
        if (test::RunTool("xdotool",
                          {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(title)},
                          &out, env) == 0 &&
            !out.trimmed().isEmpty()) {
            const QByteArray id = out.trimmed().split('\n').first();
            QByteArray shell;
            if (test::RunTool("xdotool", {"getwindowgeometry", "--shell", id}, &shell, env) != 0)
                return std::nullopt;
            auto field = [&](const char* name) {
                const auto m =
                    QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name)))
                        .match(QString::fromLatin1(shell));
                return m.captured(1).toInt();
            };
            return QRect(field("X"), field("Y"), field("WIDTH"), field("HEIGHT"));
        }
        QThread::msleep(100);
    }
    return std::nullopt;
}

}  // namespace ostra::test

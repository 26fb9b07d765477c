// The launcher on real display servers, as a player meets it: on a plain X server (Xvfb, no
// window manager, no compositing manager) the artwork shows in a picture of the screen itself and
// the window is dragged by its artwork; on a headless Wayland compositor the artwork and the
// controls are one window. What the screen shows is compared with ostra-pack's rendering of the
// same skin in the matching look.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "devserver/game_server.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "integration/screen_probe.h"
#include "support/display_servers.h"
#include "support/temp_dir.h"

using namespace ostra;
using test::Eventually;
using test::Installed;
using test::Likeness;
using test::ProgramPath;
using test::XDoTool;
using test::XScreen;
using test::XStack;
using test::XWindow;

namespace {

constexpr char kTitle[] = "DesktopWindow";

class DesktopWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // A list with one server that answers, so that nothing waits for a retry.
        ASSERT_GT(game_.Start(), 0);
        QJsonDocument list = QJsonDocument::fromJson(QStringLiteral(R"({
          "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
          "modLists": {"m.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json"}]}},
          "serverLists": {"s.json": {"serverGroup": [{"tag": 1, "name": "一区"}],
            "serverData": [{"tag": 1, "srvid": 7, "port": %1, "state": 2, "srvname": "烈焰",
                            "srvip": "127.0.0.1"}]}}
        })")
                                                         .arg(game_.port())
                                                         .toUtf8());
        list_ =
            std::make_unique<devserver::ServedOnLoopback<devserver::ListService>>(list.object());
        ASSERT_GT(list_->port(), 0);
        games_ = dir_.file("game/");
        for (const char* folder : {"mod_launcher", "mod_devo", "runtime", "tmp", "shots"})
            QDir().mkpath(games_ + folder);
        for (const char* folder : {"runtime", "tmp"})
            QFile::setPermissions(games_ + folder, QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
        const QString config =
            dir_.write("config.json", QStringLiteral(R"({"sTitle": "%1", "sAppName": "Ostra",
                                              "ServerListURL": "%2/gsl/main/index"})")
                                          .arg(QLatin1String(kTitle), list_->base())
                                          .toUtf8());
        ASSERT_EQ(test::RunTool(ProgramPath("ostra-pack"),
                                {"compose", "--image", ProgramPath("ostra-launcher"), "--config",
                                 config, "--skin", Skin(), "-o", games_ + "ostra"},
                                nullptr, {}, {}, 60000),
                  0);
    }
    void TearDown() override {
        if (launcher_.state() != QProcess::NotRunning) {
            launcher_.terminate();
            if (!launcher_.waitForFinished(15000)) {
                launcher_.kill();
                launcher_.waitForFinished(5000);
            }
        }
    }

    static QString Skin() { return QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"); }

    // The skin as ostra-pack draws it, with or without a compositing manager.
    QImage Rendering(bool composited) {
        const QString out = dir_.file(composited ? "composited.png" : "opaque.png");
        QStringList args{"skin", "render", Skin(), "-o", out};
        if (!composited)
            args << "--no-compositor";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        EXPECT_EQ(test::RunTool(ProgramPath("ostra-pack"), args, nullptr, env), 0);
        return QImage(out).convertToFormat(QImage::Format_ARGB32);
    }

    void StartLauncher(const QProcessEnvironment& display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : display.keys()) env.insert(name, display.value(name));
        env.insert("HOME", dir_.path());
        env.insert("XDG_CONFIG_HOME", dir_.file("config"));
        env.insert("XDG_CACHE_HOME", dir_.file("cache"));
        env.insert("TMPDIR", games_ + "tmp");
        env.insert("OSTRA_TRACE", dir_.file("trace.log"));
        if (!env.contains("XDG_RUNTIME_DIR"))
            env.insert("XDG_RUNTIME_DIR", games_ + "runtime");
        launcher_.setProcessEnvironment(env);
        launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher_.setStandardOutputFile(QProcess::nullDevice());
        launcher_.start(games_ + "ostra", {});
        ASSERT_TRUE(launcher_.waitForStarted(10000));
    }

    // The launcher on a fresh Xvfb, which runs no compositing manager.
    void StartLauncherOnXvfb() {
        ASSERT_TRUE(xvfb_.Start());
        QProcessEnvironment env;
        env.insert("DISPLAY", xvfb_.Display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        StartLauncher(env);
    }

    // Waits (60 s at most) until the trace has a line containing `text`.
    bool TraceSays(const QString& text) {
        for (int i = 0; i < 1200; ++i) {
            if (QString::fromUtf8(test::ReadFile(dir_.file("trace.log"))).contains(text))
                return true;
            if (launcher_.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return false;
    }

    test::TempDir dir_;
    devserver::GameServer game_;
    // The display servers outlive the launcher, which TearDown stops first.
    test::XvfbServer xvfb_;
    test::WestonServer weston_;
    std::unique_ptr<devserver::ServedOnLoopback<devserver::ListService>> list_;
    QString games_;
    QProcess launcher_;
};

}  // namespace

TEST_F(DesktopWindow, PlainXServerShowsTheArtworkAndDragsByIt) {
    if (!test::XvfbServer::Installed() || !Installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(StartLauncherOnXvfb());
    test::XvfbServer& xvfb = xvfb_;
    ASSERT_TRUE(TraceSays("window: opaque"));
    std::optional<QRect> window = XWindow(xvfb.Display(), kTitle);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->size(), QSize(867, 461));

    // The artwork is on the screen where the window is; nothing of it is black.
    const QImage expected = Rendering(false);
    ASSERT_EQ(expected.size(), QSize(867, 461));
    QImage screen;
    const QRect header(0, 0, 867, 50);  // the frame's artwork, the logo and the title
    Eventually([&] {                    // until the window has been painted
        screen = XScreen(xvfb.Display());
        return Likeness(screen, window->topLeft(), expected, header) > 0.9;
    });
    screen.save(dir_.file("x11.png"));
    EXPECT_GT(Likeness(screen, window->topLeft(), expected, header), 0.9);
    EXPECT_GT(Likeness(screen, window->topLeft(), expected, expected.rect()), 0.75);
    int black = 0;
    for (int y = 0; y < window->height(); y += 3)
        for (int x = 0; x < window->width(); x += 3)
            black += screen.pixelColor(window->topLeft() + QPoint(x, y)) == QColor(Qt::black);
    EXPECT_LT(black, window->width() * window->height() / 9 / 50) << "black pixels: " << black;

    // The left button on the artwork drags the window (no window manager: by hand).
    QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
    xenv.insert("DISPLAY", xvfb.Display());
    const QPoint grip = window->topLeft() + QPoint(450, 30);
    ASSERT_EQ(test::RunTool("xdotool",
                            {"mousemove", QString::number(grip.x()), QString::number(grip.y()),
                             "mousedown", "1", "mousemove", QString::number(grip.x() + 40),
                             QString::number(grip.y() + 30), "mouseup", "1"},
                            nullptr, xenv),
              0);
    std::optional<QRect> moved;
    Eventually([&] {
        moved = XWindow(xvfb.Display(), kTitle);
        return moved && moved->topLeft() == window->topLeft() + QPoint(40, 30);
    });
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->topLeft(), window->topLeft() + QPoint(40, 30))
        << test::ReadFile(dir_.file("trace.log")).toStdString();
}

TEST_F(DesktopWindow, WaylandShowsArtworkAndControlsAsOneWindow) {
    if (!test::WestonServer::Installed() || !Installed("weston-screenshooter"))
        GTEST_SKIP() << "weston or weston-screenshooter is not installed";
    if (!QFile::exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so") &&
        !QFile::exists("/usr/lib/qt6/plugins/platforms/libqwayland-generic.so"))
        GTEST_SKIP() << "Qt's Wayland platform (qt6-wayland) is not installed";
    test::WestonServer& weston = weston_;
    const QString runtime = games_ + "runtime";
    ASSERT_TRUE(weston.Start(runtime)) << weston.Log().toStdString();
    QProcessEnvironment env;
    env.insert("QT_QPA_PLATFORM", "wayland");
    env.insert("WAYLAND_DISPLAY", weston.SocketName());
    env.insert("XDG_RUNTIME_DIR", runtime);
    StartLauncher(env);
    ASSERT_TRUE(TraceSays("window: see-through (composited)"));

    const QImage expected = Rendering(true);
    ASSERT_EQ(expected.size(), QSize(867, 461));
    QProcessEnvironment shooter = QProcessEnvironment::systemEnvironment();
    shooter.insert("XDG_RUNTIME_DIR", runtime);
    shooter.insert("WAYLAND_DISPLAY", weston.SocketName());
    const QString shots = dir_.file("shots");
    QDir().mkpath(shots);
    // Where the compositor put the window is its own choice: the place where the rendering's
    // opaque pixels match best.
    QList<QPoint> samples;
    for (int y = 5; y < expected.height(); y += 37)
        for (int x = 5; x < expected.width(); x += 41)
            if (expected.pixelColor(x, y).alpha() == 255)
                samples << QPoint(x, y);
    QImage screen;
    QPoint best;
    double bestLikeness = 0;
    for (int attempt = 0; attempt < 100 && bestLikeness < 0.9; ++attempt) {
        for (const QString& old : QDir(shots).entryList({"*.png"}))
            QFile::remove(shots + u'/' + old);
        ASSERT_EQ(test::RunTool("weston-screenshooter", {}, nullptr, shooter, shots), 0)
            << weston.Log().toStdString();
        const QStringList taken = QDir(shots).entryList({"*.png"});
        ASSERT_EQ(taken.size(), 1);
        screen = QImage(shots + u'/' + taken.first()).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y + expected.height() <= screen.height(); ++y)
            for (int x = 0; x + expected.width() <= screen.width(); ++x) {
                int alike = 0;
                for (const QPoint& s : samples)
                    alike += screen.pixel(x + s.x(), y + s.y()) == expected.pixel(s);
                if (alike > bestLikeness * samples.size()) {
                    bestLikeness = double(alike) / samples.size();
                    best = QPoint(x, y);
                }
            }
        if (bestLikeness < 0.9)
            QThread::msleep(300);
    }
    screen.save(dir_.file("wayland.png"));
    ASSERT_GT(bestLikeness, 0.3) << "the launcher's window is not on the screen";
    // At that one place: the artwork, and the controls on it.
    EXPECT_GT(Likeness(screen, best, expected, QRect(0, 0, 867, 50)), 0.9);      // the artwork
    EXPECT_GT(Likeness(screen, best, expected, QRect(676, 84, 174, 140)), 0.8);  // edits
    EXPECT_GT(Likeness(screen, best, expected, QRect(280, 314, 370, 30)), 0.8);  // buttons
    EXPECT_GT(Likeness(screen, best, expected, expected.rect()), 0.75);
}

TEST_F(DesktopWindow, ActivationBringsTheOpenDialogBackInFront) {
    if (!test::XvfbServer::Installed() || !Installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(StartLauncherOnXvfb());
    const QString display = xvfb_.Display();
    std::optional<QRect> window = XWindow(display, kTitle);
    ASSERT_TRUE(window);
    const quint32 main =
        XDoTool(display, {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(kTitle)})
            .value_or("0")
            .split('\n')
            .first()
            .toUInt();
    ASSERT_NE(main, 0u);

    // The game settings button opens its dialog, a second window of the launcher. The button
    // takes clicks once the start-up check gives the controls back (later on a busy machine):
    // click again until the dialog is there.
    const QPoint settings = window->topLeft() + QPoint(522, 436);
    quint32 dialog = 0;
    int tries = 0;
    ASSERT_TRUE(Eventually([&] {
        for (const QByteArray& id : XDoTool(display, {"search", "--onlyvisible", "--name", "."})
                                        .value_or(QByteArray())
                                        .split('\n'))
            if (id.toUInt() != 0 && id.toUInt() != main)
                dialog = id.toUInt();
        if (dialog == 0 && tries++ % 10 == 0)
            XDoTool(display, {"mousemove", QString::number(settings.x()),
                              QString::number(settings.y()), "click", "1"});
        return dialog != 0;
    }));
    auto above = [&](quint32 upper, quint32 lower) {
        const QList<quint32> stack = XStack(display);
        return stack.indexOf(upper) > stack.indexOf(lower) && stack.indexOf(lower) >= 0;
    };
    ASSERT_TRUE(Eventually([&] { return above(dialog, main); }));

    // The player goes elsewhere; the main window comes up over its dialog; the player comes
    // back to the launcher, which brings the dialog in front again.
    ASSERT_TRUE(XDoTool(display, {"mousemove", "1", "1"}));
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_disconnect(c);
    ASSERT_TRUE(XDoTool(display, {"windowfocus", QString::number(rootWindow)}));
    ASSERT_TRUE(Eventually([&] {
        return XDoTool(display, {"getwindowfocus"}).value_or("") == QByteArray::number(rootWindow);
    }));
    ASSERT_TRUE(XDoTool(display, {"windowraise", QString::number(main)}));
    ASSERT_TRUE(Eventually([&] { return above(main, dialog); }));
    ASSERT_TRUE(TraceSays("deactivated"));
    // A click on the main window's artwork.
    const QPoint back = window->topLeft() + QPoint(450, 30);
    ASSERT_TRUE(XDoTool(display, {"mousemove", QString::number(back.x()), QString::number(back.y()),
                                  "click", "1"}));
    EXPECT_TRUE(Eventually([&] { return above(dialog, main); }))
        << test::ReadFile(dir_.file("trace.log")).toStdString();
    EXPECT_TRUE(TraceSays("activated; dialogs in front: 1"));
}

// A compositing manager that starts while the launcher runs (here: the test takes the manager's
// selection, as one does when it starts) makes the window see-through; it goes back to opaque
// when the manager stops.
TEST_F(DesktopWindow, FollowsACompositingManagerThatStartsAndStops) {
    if (!test::XvfbServer::Installed() || !Installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(StartLauncherOnXvfb());
    const QString display = xvfb_.Display();
    ASSERT_TRUE(TraceSays("window: opaque"));
    ASSERT_TRUE(XWindow(display, kTitle));

    xcb_connection_t* manager = xcb_connect(display.toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(manager));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
    const xcb_window_t owner = xcb_generate_id(manager);
    xcb_create_window(manager, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(manager, xcb_intern_atom(manager, 0, 13, "_NET_WM_CM_S0"), nullptr);
    ASSERT_TRUE(atom);
    xcb_set_selection_owner(manager, owner, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    xcb_flush(manager);
    EXPECT_TRUE(TraceSays("window: see-through (composited)"));
    xcb_disconnect(manager);
    // Opaque again: the second "opaque" line of the trace.
    EXPECT_TRUE(Eventually([&] {
        return QString::fromUtf8(test::ReadFile(dir_.file("trace.log")))
                   .count(QStringLiteral("window: opaque")) == 2;
    }));
    // The window is still there, where it was.
    EXPECT_TRUE(XWindow(display, kTitle));
}

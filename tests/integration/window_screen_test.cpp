// The real launcher on plain X servers (Xvfb: no window manager) of laptop sizes, at the display
// scales players set: the whole window is on the screen, its title and close button included.
// Also what it leaves on the desktop (a shortcut and a menu entry that start a launcher file that
// exists, with an icon file), its windows' icon and class, dialog titles exactly as written, and
// a message box that stays in front of the main window when the main window is activated.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "devserver/game_server.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "integration/screen_probe.h"
#include "launch/desktop_entry.h"
#include "support/display_servers.h"
#include "support/temp_dir.h"

using namespace ostra;
using test::Installed;
using test::ProgramPath;
using test::XDoTool;

namespace {

constexpr char kTitle[] = "ScreenFit";

// A window property of `window` on `display` as bytes (empty when it is not set).
QByteArray XProperty(const QString& display, quint32 window, const char* name) {
    QByteArray value;
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    if (!xcb_connection_has_error(c)) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_ANY, 0, 1 << 20),
                    nullptr)) {
                // The value's length is counted in bytes already, whatever the format.
                value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
                std::free(reply);
            }
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return value;
}

// The visible windows titled exactly `title`, at once (no waiting).
QList<quint32> WindowsTitled(const QString& display, const QString& title) {
    QList<quint32> ids;
    const auto out =
        XDoTool(display, {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(title)});
    if (out)
        for (const QByteArray& line : out->split('\n'))
            if (!line.trimmed().isEmpty())
                ids << line.trimmed().toUInt();
    return ids;
}

class WindowOnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::XvfbServer::Installed() || !Installed("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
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
        for (const char* folder : {"runtime", "tmp"}) {
            QDir().mkpath(games_ + folder);
            QFile::setPermissions(games_ + folder, QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
        }
        const QString config =
            dir_.write("config.json", QStringLiteral(R"({"sTitle": "%1", "sAppName": "Ostra",
                                              "ServerListURL": "%2/gsl/main/index"})")
                                          .arg(QLatin1String(kTitle), list_->base())
                                          .toUtf8());
        ASSERT_EQ(
            test::RunTool(
                ProgramPath("ostra-pack"),
                {"compose", "--image", ProgramPath("ostra-launcher"), "--config", config, "--skin",
                 QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"), "-o", games_ + "ostra"},
                nullptr, {}, {}, 60000),
            0);
    }
    void TearDown() override { StopLauncher(); }

    void StartLauncher(const QString& display, const QString& scale) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (scale.isEmpty())
            env.remove("QT_SCALE_FACTOR");
        else
            env.insert("QT_SCALE_FACTOR", scale);
        env.insert("HOME", dir_.path());
        env.insert("XDG_CONFIG_HOME", dir_.file("config"));
        env.insert("XDG_CACHE_HOME", dir_.file("cache"));
        env.insert("XDG_DATA_HOME", dir_.file("data"));
        env.insert("TMPDIR", games_ + "tmp");
        env.insert("OSTRA_TRACE", dir_.file("trace.log"));
        env.insert("XDG_RUNTIME_DIR", games_ + "runtime");
        launcher_.setProcessEnvironment(env);
        launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher_.setStandardOutputFile(QProcess::nullDevice());
        launcher_.start(games_ + "ostra", {});
        ASSERT_TRUE(launcher_.waitForStarted(10000));
    }
    void StopLauncher() {
        if (launcher_.state() == QProcess::NotRunning)
            return;
        launcher_.terminate();
        if (!launcher_.waitForFinished(15000)) {
            launcher_.kill();
            launcher_.waitForFinished(5000);
        }
    }
    QString Trace() { return QString::fromUtf8(test::ReadFile(dir_.file("trace.log"))); }

    // A picture of the screen, kept where a person can look at it when OSTRA_TEST_SHOTS names
    // a folder.
    void Shot(const QString& display, const QString& name) {
        const QImage screen = test::XScreen(display);
        screen.save(dir_.file(name));
        if (const QString keep = qEnvironmentVariable("OSTRA_TEST_SHOTS"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            screen.save(keep + u'/' + name);
        }
    }

    test::TempDir dir_;
    devserver::GameServer game_;
    std::unique_ptr<devserver::ServedOnLoopback<devserver::ListService>> list_;
    QString games_;
    QProcess launcher_;
};

}  // namespace

TEST_F(WindowOnScreen, TheWholeWindowIsOnLaptopScreensAtEveryScale) {
    const struct {
        const char* screen;
        QSize size;
        const char* scale;
    } cases[] = {
        {"1280x800x24", {1280, 800}, "1.5"},
        {"1280x800x24", {1280, 800}, "2"},
        {"1024x600x24", {1024, 600}, "1.5"},
        {"1024x600x24", {1024, 600}, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + c.scale);
        test::XvfbServer xvfb;
        ASSERT_TRUE(xvfb.Start(QString::fromLatin1(c.screen)));
        QFile::remove(dir_.file("trace.log"));
        ASSERT_NO_FATAL_FAILURE(StartLauncher(xvfb.Display(), QString::fromLatin1(c.scale)));
        const std::optional<QRect> window = test::XWindow(xvfb.Display(), kTitle);
        ASSERT_TRUE(window) << Trace().toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), c.size).contains(*window))
            << window->x() << "," << window->y() << " " << window->width() << "x"
            << window->height();
        // Shrunk to fit, not cut: the skin's proportions stay.
        EXPECT_NEAR(double(window->width()) / window->height(), 867.0 / 461, 0.02);
        EXPECT_GT(window->width(), c.size.width() * 3 / 4);
        EXPECT_TRUE(Trace().contains("starting again at scale"));
        // The launcher, started again, is the one process the test started.
        EXPECT_EQ(launcher_.state(), QProcess::Running);
        test::Eventually([&] { return Trace().contains("window: opaque"); });
        QThread::msleep(500);  // until it has painted
        Shot(xvfb.Display(),
             QStringLiteral("fit-%1-at-%2.png").arg(c.size.width()).arg(QLatin1String(c.scale)));
        StopLauncher();
    }
}

TEST_F(WindowOnScreen, FoundOnTheDesktopWithItsIconTitledExactlyAndBoxesInFront) {
    test::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Start());
    ASSERT_NO_FATAL_FAILURE(StartLauncher(xvfb.Display(), QString()));
    const QString display = xvfb.Display();
    const std::optional<QRect> window = test::XWindow(display, kTitle);
    ASSERT_TRUE(window);
    const QList<quint32> mains = WindowsTitled(display, kTitle);
    ASSERT_EQ(mains.size(), 1);
    const quint32 main = mains.first();

    // The icon and the class that ties the window to its desktop entry.
    EXPECT_GT(XProperty(display, main, "_NET_WM_ICON").size(), 16 * 16 * 4);
    const QString id = launch::DesktopEntryId("Ostra");
    EXPECT_TRUE(XProperty(display, main, "WM_CLASS").contains(id.toLatin1()))
        << XProperty(display, main, "WM_CLASS").toStdString();

    // The shortcut and the menu entry start the launcher file that exists, with our icon file.
    ASSERT_TRUE(test::Eventually([&] { return Trace().contains("desktop entries for"); }))
        << Trace().toStdString();
    for (const QString& entry :
         {dir_.file("Desktop/Ostra.desktop"), dir_.file("data/applications/" + id + ".desktop")}) {
        const QString text = QString::fromUtf8(test::ReadFile(entry));
        ASSERT_FALSE(text.isEmpty()) << entry.toStdString();
        const std::optional<QString> target = launch::DesktopEntryExecTarget(text);
        ASSERT_TRUE(target);
        EXPECT_TRUE(QFileInfo(*target).isExecutable()) << target->toStdString();
        const QString icon = text.section("\nIcon=", 1).section('\n', 0, 0);
        EXPECT_FALSE(QImage(icon).isNull()) << icon.toStdString();
    }

    // The settings dialog carries its own title, nothing appended.
    const QPoint config = window->topLeft() + QPoint(492 + 31, 426 + 11);
    ASSERT_TRUE(XDoTool(display, {"mousemove", QString::number(config.x()),
                                  QString::number(config.y()), "click", "1"}));
    EXPECT_TRUE(test::XWindow(display, QStringLiteral("游戏设置")));
    Shot(display, "settings-dialog.png");
    ASSERT_TRUE(XDoTool(display, {"key", "Escape"}));
    test::Eventually([&] { return WindowsTitled(display, QStringLiteral("游戏设置")).isEmpty(); });

    // A box: 开始游戏 with no account (pressed until the server connection enables it).
    const QPoint start = window->topLeft() + QPoint(636 + 107, 396 + 27);
    QList<quint32> boxes;
    test::Eventually([&] {
        XDoTool(display, {"mousemove", QString::number(start.x()), QString::number(start.y()),
                          "click", "1"});
        QThread::msleep(300);
        boxes = WindowsTitled(display, QStringLiteral("提示"));
        return !boxes.isEmpty();
    });
    ASSERT_EQ(boxes.size(), 1) << Trace().toStdString();
    const quint32 box = boxes.first();
    auto above = [&](quint32 upper, quint32 lower) {
        const QList<quint32> stack = test::XStack(display);
        return stack.indexOf(upper) > stack.indexOf(lower) && stack.indexOf(lower) >= 0;
    };
    // The player goes elsewhere, the main window comes up over the box, the player clicks the
    // main window's artwork: the box comes back in front, as the forms do.
    ASSERT_TRUE(XDoTool(display, {"mousemove", "1", "1"}));
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_disconnect(c);
    ASSERT_TRUE(XDoTool(display, {"windowfocus", QString::number(rootWindow)}));
    ASSERT_TRUE(test::Eventually([&] { return Trace().contains("deactivated"); }));
    ASSERT_TRUE(XDoTool(display, {"windowraise", QString::number(main)}));
    ASSERT_TRUE(test::Eventually([&] { return above(main, box); }));
    const QPoint surface = window->topLeft() + QPoint(450, 30);
    ASSERT_TRUE(XDoTool(display, {"mousemove", QString::number(surface.x()),
                                  QString::number(surface.y()), "click", "1"}));
    EXPECT_TRUE(test::Eventually([&] { return above(box, main); })) << Trace().toStdString();
    EXPECT_TRUE(Trace().contains("activated; dialogs in front: 1")) << Trace().toStdString();
    Shot(display, "box-in-front.png");
}

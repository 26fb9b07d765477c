// A player's day on a plain X server (Xvfb, no window manager) with the real launcher and the
// reference services: a login by keyboard alone, a server chosen with the arrow keys that the
// game then starts on, a start with update work and a remembered server, a list service that
// never answers, and an account service that is down. The stand-in client's record says which
// server the game was started on.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "devserver/account_service_server.h"
#include "devserver/game_server.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "integration/screen_probe.h"
#include "support/display_servers.h"
#include "support/temp_dir.h"

using namespace ostra;
using test::Eventually;
using test::Installed;
using test::ProgramPath;
using test::XDoTool;

namespace {

constexpr char kTitle[] = "PlayerKeyboard";

// A loopback HTTP server of its own thread that answers every request with 404 after
// `delayMs`: a version file that takes its time, so the client run holds the tree a while.
class SlowNotFound {
  public:
    explicit SlowNotFound(int delayMs) : delayMs_(delayMs) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 8) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~SlowNotFound() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

  private:
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            for (int waited = 0; waited < delayMs_ && !stop_; waited += 50) ::usleep(50000);
            const char reply[] =
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!::write(c, reply, sizeof reply - 1);
            ::close(c);
        }
    }
    int fd_ = -1;
    int port_ = -1;
    int delayMs_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class PlayerKeyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::XvfbServer::Installed() || !Installed("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_GT(fire_.Start(), 0);
        ASSERT_GT(ice_.Start(), 0);
        accounts_ = std::make_unique<devserver::ServedOnLoopback<devserver::AccountService>>(
            QJsonDocument::fromJson(R"({
          "accounts": [{"username": "demo", "password": "demo123", "is_real": 1}]
        })")
                .object());
        ASSERT_GT(accounts_->port(), 0);
        games_ = dir_.file("game/");
        for (const char* folder : {"mod_launcher", "mod_devo", "runtime", "tmp", "shots"})
            QDir().mkpath(games_ + folder);
        for (const char* folder : {"runtime", "tmp"})
            QFile::setPermissions(games_ + folder, QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
        // A complete classic client: the stand-in as Game.exe.
        dir_.write("game/libcocos2d.dll", "");
        ASSERT_TRUE(QFile::copy(ProgramPath("ostra-fakeclient"), games_ + "Game.exe"));
        QFile::setPermissions(games_ + "Game.exe",
                              QFile::permissions(ProgramPath("ostra-fakeclient")));
        ASSERT_TRUE(xvfb_.Start());
    }
    void TearDown() override { StopLauncher(); }

    // The list service with the two servers; `winUrl` gives the client run work to wait for.
    void ServeList(const QString& winUrl = {}) {
        QJsonObject mod{{"srvlist", "{base}/gsl/auth/server_list_auth/s.json"}};
        if (!winUrl.isEmpty())
            mod["winURL"] = winUrl;
        QJsonObject data = QJsonDocument::fromJson(R"({
          "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
          "serverLists": {"s.json": {"serverGroup": [{"tag": 1, "name": "一区"}]}}
        })")
                               .object();
        data["modLists"] = QJsonObject{{"m.json", QJsonObject{{"modData", QJsonArray{mod}}}}};
        QJsonObject lists = data["serverLists"].toObject();
        QJsonObject servers = lists["s.json"].toObject();
        servers["serverData"] = QJsonArray{QJsonObject{{"tag", 1},
                                                       {"srvid", 7},
                                                       {"port", fire_.port()},
                                                       {"state", 2},
                                                       {"srvname", "烈焰"},
                                                       {"srvip", "127.0.0.1"}},
                                           QJsonObject{{"tag", 1},
                                                       {"srvid", 8},
                                                       {"port", ice_.port()},
                                                       {"state", 2},
                                                       {"srvname", "寒冰"},
                                                       {"srvip", "127.0.0.1"}}};
        lists["s.json"] = servers;
        data["serverLists"] = lists;
        list_ = std::make_unique<devserver::ServedOnLoopback<devserver::ListService>>(data);
        ASSERT_GT(list_->port(), 0);
    }

    // Composes the launcher (into the client folder) with the list service at `listUrl`.
    void Compose(const QString& listUrl) {
        const QString config =
            dir_.write("config.json", QStringLiteral(R"({"sTitle": "%1", "sAppName": "Ostra",
                                              "ServerListURL": "%2"})")
                                          .arg(QLatin1String(kTitle), listUrl)
                                          .toUtf8());
        QFile::remove(games_ + "ostra");
        ASSERT_EQ(
            test::RunTool(
                ProgramPath("ostra-pack"),
                {"compose", "--image", ProgramPath("ostra-launcher"), "--config", config, "--skin",
                 QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"), "-o", games_ + "ostra"},
                nullptr, {}, {}, 60000),
            0);
    }

    void StartLauncher(const QString& accountHost = {}) {
        QFile::remove(trace_);
        QFile::remove(report_);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", xvfb_.Display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", dir_.path());
        env.insert("XDG_CONFIG_HOME", dir_.file("config"));
        env.insert("XDG_CACHE_HOME", dir_.file("cache"));
        env.insert("XDG_DATA_HOME", dir_.file("data"));
        env.insert("TMPDIR", games_ + "tmp");
        env.insert("XDG_RUNTIME_DIR", games_ + "runtime");
        env.insert("OSTRA_TRACE", trace_);
        env.insert("OSTRA_FAKECLIENT_REPORT", report_);
        env.insert("OSTRA_ACCOUNT_HOST", accountHost.isEmpty() ? accounts_->base() : accountHost);
        launcher_.setProcessEnvironment(env);
        launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher_.setStandardOutputFile(QProcess::nullDevice());
        launcher_.start(games_ + "ostra", {});
        ASSERT_TRUE(launcher_.waitForStarted(10000));
        ASSERT_TRUE(test::XWindow(xvfb_.Display(), kTitle)) << Trace().toStdString();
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

    QString Trace() const { return QString::fromUtf8(test::ReadFile(trace_)); }
    bool TraceSays(const QString& text) {
        return Eventually([&] { return Trace().contains(text); });
    }
    int TraceCount(const QString& text) const { return Trace().count(text); }

    bool Keys(const QStringList& args) { return XDoTool(xvfb_.Display(), args).has_value(); }
    void Type(const QString& text) { ASSERT_TRUE(Keys({"type", "--delay", "40", text})); }
    void Key(const QString& key) { ASSERT_TRUE(Keys({"key", "--delay", "60", key})); }

    // The controls the launcher lets Tab visit, in order, as its trace lists them.
    QStringList KeyboardOrder() const {
        const QRegularExpression line(QStringLiteral("keyboard order: ([^\\n]*)"));
        const auto match = line.match(Trace());
        return match.hasMatch() ? match.captured(1).split(QStringLiteral(", ")) : QStringList();
    }

    // The stand-in client's record once it has been started (the launcher then ends).
    QJsonObject Report() {
        QJsonObject got;
        Eventually([&] {
            got = QJsonDocument::fromJson(test::ReadFile(report_)).object();
            return !got.isEmpty();
        });
        return got;
    }

    void Screenshot(const QString& name) {
        test::XScreen(xvfb_.Display()).save(dir_.file(name));
        // Kept where a person asked to look at them (OSTRA_SHOTS_DIR), after the run.
        const QString keep = qEnvironmentVariable("OSTRA_SHOTS_DIR");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::remove(keep + u'/' + name);
            QFile::copy(dir_.file(name), keep + u'/' + name);
        }
    }

    test::TempDir dir_;
    devserver::GameServer fire_, ice_;
    std::unique_ptr<devserver::ServedOnLoopback<devserver::ListService>> list_;
    std::unique_ptr<devserver::ServedOnLoopback<devserver::AccountService>> accounts_;
    test::XvfbServer xvfb_;
    QString games_;
    QString trace_ = dir_.file("trace.log");
    QString report_ = dir_.file("report.json");
    QProcess launcher_;
};

}  // namespace

TEST_F(PlayerKeyboard, LoginWithTheKeyboardAlone) {
    ASSERT_NO_FATAL_FAILURE(ServeList());
    ASSERT_NO_FATAL_FAILURE(Compose(list_->base() + "/gsl/main/index"));
    ASSERT_NO_FATAL_FAILURE(StartLauncher());
    ASSERT_TRUE(TraceSays("服务器状态良好")) << Trace().toStdString();
    // The skin's order: the account field, then the password field; minimise and close last.
    const QStringList order = KeyboardOrder();
    ASSERT_GE(order.size(), 4) << Trace().toStdString();
    EXPECT_EQ(order.indexOf("PasswordEdit"), order.indexOf("AccountEdit") + 1);
    EXPECT_EQ(order.mid(order.size() - 2), QStringList({"MinimizeButton", "CloseButton"}));
    // Focus starts in the account field: typing goes there, Tab to the password, Enter starts.
    Type("demo");
    Key("Tab");
    Type("demo123");
    Screenshot("typed.png");
    Key("Return");
    const QJsonObject got = Report();
    ASSERT_FALSE(got.isEmpty()) << Trace().toStdString();
    // The tree's first server (the list names 寒冰 last; its group shows it first).
    EXPECT_EQ(got["launchRecord"].toObject()["sServerName"].toString(), "寒冰");
    EXPECT_EQ(got["environment"].toObject()["user_name"].toString(), "demo");
}

TEST_F(PlayerKeyboard, ArrowKeysChooseTheServerAndAnUpdateRunDefersTheRememberedOne) {
    // The client run waits three seconds for its version file: it holds the tree meanwhile.
    SlowNotFound slow(3000);
    ASSERT_GT(slow.port(), 0);
    ASSERT_NO_FATAL_FAILURE(ServeList(QStringLiteral("http://127.0.0.1:%1/c/").arg(slow.port())));
    ASSERT_NO_FATAL_FAILURE(Compose(list_->base() + "/gsl/main/index"));

    // First day: nothing remembered; once the run has ended the first server is chosen.
    ASSERT_NO_FATAL_FAILURE(StartLauncher());
    ASSERT_TRUE(TraceSays("服务器状态良好")) << Trace().toStdString();
    ASSERT_TRUE(Eventually([&] { return ice_.Log().contains("handshake ok"); }));
    // From the account field back to the tree, then one server down.
    const QStringList order = KeyboardOrder();
    const int back = order.indexOf("AccountEdit") - order.indexOf("ServerTree");
    ASSERT_GT(back, 0) << order.join(", ").toStdString();
    for (int i = 0; i < back; ++i) Key("shift+Tab");
    Key("Down");
    ASSERT_TRUE(Eventually([&] { return fire_.Log().contains("handshake ok"); }))
        << Trace().toStdString();
    Screenshot("arrow-down.png");
    // Back to the fields and start: the game starts on the server the tree highlights.
    for (int i = 0; i < back; ++i) Key("Tab");
    Type("demo");
    Key("Tab");
    Type("demo123");
    Key("Return");
    QJsonObject got = Report();
    ASSERT_FALSE(got.isEmpty()) << Trace().toStdString();
    EXPECT_EQ(got["launchRecord"].toObject()["sServerName"].toString(), "烈焰");
    ASSERT_TRUE(launcher_.waitForFinished(20000));

    // Next day: the remembered server, with update work again. It is chosen and connected,
    // the run's hold on the tree is waited out, and Enter starts on it.
    ASSERT_NO_FATAL_FAILURE(StartLauncher());
    ASSERT_TRUE(TraceSays("saved server list shown at start")) << Trace().toStdString();
    ASSERT_TRUE(TraceSays("服务器状态良好")) << Trace().toStdString();
    // The account is remembered: the focus starts in the password field.
    Key("ctrl+a");
    Type("demo123");
    // 开始游戏 is enabled once the run gives the tree back: Enter until the game starts.
    bool started = false;
    for (int i = 0; i < 60 && !started; ++i) {
        Keys({"key", "Return"});
        QThread::msleep(500);
        started = QFile::exists(report_);
    }
    ASSERT_TRUE(started) << Trace().toStdString();
    got = Report();
    EXPECT_EQ(got["launchRecord"].toObject()["sServerName"].toString(), "烈焰");
    EXPECT_EQ(ice_.Log().count("connect"), 1);  // only on the first day
}

TEST_F(PlayerKeyboard, AListServiceThatNeverAnswersLeavesTheSavedListUsable) {
    ASSERT_NO_FATAL_FAILURE(ServeList());
    ASSERT_NO_FATAL_FAILURE(Compose(list_->base() + "/gsl/main/index"));
    // An earlier day leaves the list and the remembered server.
    ASSERT_NO_FATAL_FAILURE(StartLauncher());
    ASSERT_TRUE(TraceSays("服务器状态良好")) << Trace().toStdString();
    StopLauncher();

    // Today the list service accepts and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ASSERT_NO_FATAL_FAILURE(
        Compose(QStringLiteral("http://127.0.0.1:%1/gsl/main/index").arg(silent.serverPort())));
    ASSERT_NO_FATAL_FAILURE(StartLauncher());
    ASSERT_TRUE(TraceSays("服务器状态良好")) << Trace().toStdString();
    // Connected before the list request had any answer, or its time-out.
    const QString trace = Trace();
    EXPECT_LT(trace.indexOf("saved server list shown at start"), trace.indexOf("服务器状态良好"));
    EXPECT_FALSE(trace.contains("list service:")) << trace.toStdString();
    Screenshot("silent-list.png");
    // The window is usable meanwhile: the keyboard login starts the game.
    Type("demo");
    Key("Tab");
    Type("demo123");
    Key("Return");
    const QJsonObject got = Report();
    ASSERT_FALSE(got.isEmpty()) << Trace().toStdString();
    EXPECT_EQ(got["launchRecord"].toObject()["sServerName"].toString(), "寒冰");
}

TEST_F(PlayerKeyboard, TheAccountServiceDownIsToldInChinese) {
    ASSERT_NO_FATAL_FAILURE(ServeList());
    ASSERT_NO_FATAL_FAILURE(Compose(list_->base() + "/gsl/main/index"));
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closed = probe.serverPort();
    probe.close();
    ASSERT_NO_FATAL_FAILURE(StartLauncher(QStringLiteral("http://127.0.0.1:%1").arg(closed)));
    ASSERT_TRUE(TraceSays("服务器状态良好")) << Trace().toStdString();
    Type("demo");
    Key("Tab");
    Type("demo123");
    Key("Return");
    ASSERT_TRUE(TraceSays("account box: 登录失败, 原因:拒绝连接")) << Trace().toStdString();
    QThread::msleep(300);
    Screenshot("account-down.png");
    EXPECT_FALSE(Trace().contains("account box: 登录失败, 原因:Connection refused"));
}

// The demo's run as a test: a launcher composed with the default skin stands in a client folder
// with the stand-in client as Game.exe and, driven by its autopilot, goes through the list, the
// connection, the login and the start against the reference services in this process.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "devserver/account_service_server.h"
#include "devserver/game_server.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "support/temp_dir.h"

using namespace ostra;
using test::ProgramPath;
using test::ReadFile;

namespace {

class DemoAutopilot : public ::testing::Test {
  protected:
    void SetUp() override {
        // The game server must be up first, because its port goes into the list's server entry
        // below.
        ASSERT_GT(game_.Start(), 0);
        QJsonObject list = QJsonDocument::fromJson(R"({
          "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
          "modLists": {"m.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json"}]}},
          "serverLists": {"s.json": {"serverGroup": [{"tag": 1, "name": "一区"}]}}
        })")
                               .object();
        // QJsonObject values are copies, so the nested edit is written back level by level;
        // dropping any of the three assignments loses serverData.
        QJsonObject lists = list["serverLists"].toObject();
        QJsonObject servers = lists["s.json"].toObject();
        servers["serverData"] = QJsonArray{QJsonObject{{"tag", 1},
                                                       {"srvid", 7},
                                                       {"port", game_.port()},
                                                       {"state", 2},
                                                       {"srvname", "烈焰"},
                                                       {"srvip", "127.0.0.1"}}};
        lists["s.json"] = servers;
        list["serverLists"] = lists;
        list_ = std::make_unique<devserver::ServedOnLoopback<devserver::ListService>>(list);
        ASSERT_GT(list_->port(), 0);

        // Only "demo" with "demo123" is accepted, which is what lets the second test fail the
        // login with another password.
        accounts_ = std::make_unique<devserver::ServedOnLoopback<devserver::AccountService>>(
            QJsonDocument::fromJson(R"({
          "accounts": [{"username": "demo", "password": "demo123", "is_real": 1}]
        })")
                .object());
        ASSERT_GT(accounts_->port(), 0);

        // The launcher inside a complete client: the game directory is its own folder.
        games_ = dir_.file("game/");
        // runtime and tmp become XDG_RUNTIME_DIR and TMPDIR in RunLauncher, hence mode 0700 for
        // them.
        for (const char* folder : {"mod_launcher", "mod_devo", "shots", "runtime", "tmp"})
            QDir().mkpath(games_ + folder);
        for (const char* folder : {"runtime", "tmp"})
            ::chmod(QFile::encodeName(games_ + folder).constData(), 0700);
        dir_.write("game/libcocos2d.dll", "");
        ASSERT_TRUE(QFile::copy(ProgramPath("ostra-fakeclient"), games_ + "Game.exe"));
        // The copy gets the fake client's permissions so that Game.exe can still be run.
        QFile::setPermissions(games_ + "Game.exe",
                              QFile::permissions(ProgramPath("ostra-fakeclient")));
        const QString config =
            dir_.write("config.json", QStringLiteral(R"({"sTitle": "演示", "sAppName": "Ostra",
                                              "ServerListURL": "%1/gsl/main/index"})")
                                          .arg(list_->base())
                                          .toUtf8());
        // The composed launcher lands inside the client folder, so its own folder is the game
        // directory that the report later shows; on failure the tool's stderr is printed.
        QProcess pack;
        pack.start(ProgramPath("ostra-pack"),
                   {"compose", "--image", ProgramPath("ostra-launcher"), "--config", config,
                    "--skin", OSTRA_SKINS_DIR "/default/default.skin", "-o", games_ + "ostra"});
        ASSERT_TRUE(pack.waitForFinished(30000));
        ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
    }

    // Runs the launcher with its autopilot to the end; its exit code.
    int RunLauncher(const QString& password) {
        // Everything the launcher writes goes under the temporary folder: home, config, runtime,
        // tmp, the trace, the client's report and the autopilot's pictures.
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir_.path());
        env.insert("XDG_CONFIG_HOME", dir_.file("config"));
        env.insert("XDG_RUNTIME_DIR", games_ + "runtime");
        env.insert("TMPDIR", games_ + "tmp");
        env.insert("OSTRA_ACCOUNT_HOST", accounts_->base());
        env.insert("OSTRA_TRACE", dir_.file("trace.log"));
        env.insert("OSTRA_FAKECLIENT_REPORT", report_);
        env.insert("OSTRA_DEMO_AUTOPILOT", games_ + "shots");
        env.insert("OSTRA_DEMO_ACCOUNT", "demo");
        env.insert("OSTRA_DEMO_PASSWORD", password);
        launcher.setProcessEnvironment(env);
        launcher.start(games_ + "ostra", {});
        EXPECT_TRUE(launcher.waitForStarted(10000));
        // After 60 s the launcher is killed and reaped, the failure is recorded, and the exit code
        // of the killed process is still returned.
        if (!launcher.waitForFinished(60000)) {
            launcher.kill();
            launcher.waitForFinished(5000);
            ADD_FAILURE() << "the launcher did not end";
        }
        stderr_ = launcher.readAllStandardError();
        return launcher.exitCode();
    }

    // QDir sorts by name, so the numbered prefixes keep the steps in order.
    QStringList Shots() const { return QDir(games_ + "shots").entryList({"*.png"}, QDir::Files); }

    test::TempDir dir_;
    devserver::GameServer game_;
    std::unique_ptr<devserver::ServedOnLoopback<devserver::ListService>> list_;
    std::unique_ptr<devserver::ServedOnLoopback<devserver::AccountService>> accounts_;
    QString games_;
    // dir_ is declared before report_, so it exists when this initializer runs; reordering the
    // members would break it.
    QString report_ = dir_.file("report.json");
    QByteArray stderr_;
};

}  // namespace

TEST_F(DemoAutopilot, ListConnectLoginAndStartWithAPictureOfEachStep) {
    // Exit 0 means the autopilot got through every step; its stderr is shown otherwise.
    ASSERT_EQ(RunLauncher("demo123"), 0) << stderr_.toStdString();
    EXPECT_EQ(Shots(),
              QStringList({"1-servers.png", "2-connected.png", "3-login.png", "4-started.png"}));
    const QImage picture(games_ + "shots/3-login.png");
    // The login picture has the window's full size, 867 by 461.
    EXPECT_EQ(picture.size(), QSize(867, 461));
    EXPECT_TRUE(game_.Log().contains("handshake ok"));

    // The stand-in client was started from the launcher's folder with what the login brought.
    QJsonObject got;
    for (int i = 0; i < 100 && got.isEmpty(); ++i) {
        got = QJsonDocument::fromJson(ReadFile(report_)).object();
        if (got.isEmpty())
            QThread::msleep(50);
    }
    EXPECT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(got["gameDirectory"].toString(), games_);
    // The server name is "烈焰", taken from the list's serverData, and the user name is the
    // autopilot's account: both reached the client through the launcher.
    EXPECT_EQ(got["launchRecord"].toObject()["sServerName"].toString(), "烈焰");
    EXPECT_EQ(got["environment"].toObject()["user_name"].toString(), "demo");
}

TEST_F(DemoAutopilot, AStepThatGoesWrongEndsTheRunWithAPictureOfIt) {
    // The account service refuses the password: its box ends the run.
    EXPECT_EQ(RunLauncher("wrong"), 1);
    EXPECT_TRUE(stderr_.contains("a box appeared")) << stderr_.toStdString();
    EXPECT_TRUE(Shots().contains("failed.png"));
    EXPECT_FALSE(Shots().contains("4-started.png"));
    EXPECT_FALSE(QFile::exists(report_));
}

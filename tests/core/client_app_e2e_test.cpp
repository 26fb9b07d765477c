// The whole flow through the controller against the reference services on 127.0.0.1: the server
// list comes in, a server is chosen and connects (handshake checked by the game server), the
// start button logs in at the account service, and the game client stand-in is started with
// what the login brought.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/client_app.h"
#include "devserver/account_service_server.h"
#include "devserver/game_server.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

TEST(EndToEnd, ListConnectLoginAndStart) {
    test::TempDir tmp;
    std::optional<test::UserFolders> folders(tmp.path());
    const QString report = tmp.file("report.json");
    qputenv("OSTRA_FAKECLIENT_REPORT", QFile::encodeName(report));

    devserver::GameServer game;
    ASSERT_GT(game.Start(), 0);
    QJsonObject list = QJsonDocument::fromJson(R"({
      "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
      "modLists": {"m.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json"}]}},
      "serverLists": {"s.json": {"serverGroup": [{"tag": 1, "name": "一区"}], "serverData": []}}
    })")
                           .object();
    QJsonObject servers = list["serverLists"].toObject()["s.json"].toObject();
    servers["serverData"] = QJsonArray{QJsonObject{{"tag", 1},
                                                   {"srvid", 42},
                                                   {"port", game.port()},
                                                   {"state", 2},
                                                   {"srvname", "烈焰"},
                                                   {"srvip", "127.0.0.1"}}};
    QJsonObject lists = list["serverLists"].toObject();
    lists["s.json"] = servers;
    list["serverLists"] = lists;
    devserver::ServedOnLoopback<devserver::ListService> listService(list);
    ASSERT_GT(listService.port(), 0);

    devserver::ServedOnLoopback<devserver::AccountService> accounts(QJsonDocument::fromJson(R"({
      "accounts": [{"username": "alice", "password": "s3cret", "is_real": 1}]
    })")
                                           .object());
    ASSERT_GT(accounts.port(), 0);

    appendix::TLauncherConfig record;
    record.sTitle = "e2e";
    record.ServerListURL = listService.base() + "/gsl/main/index";
    record.sAppName = "Ostra";
    record.nGMChannel = 4;
    test::FakeClock clock;
    platform::QtHttpClient http;
    test::RecordingPrompt prompt;
    test::RecordingView view;
    core::ClientAppServices services{&clock, &http, &prompt, [&] { return record; },
                                     &catalogue::StartServerListDownload};
    services.registryFile = tmp.file("registry.ini");
    services.desktopFolder = tmp.file("Desktop");
    services.executablePath = tmp.write("launcher/ostra", "launcher image");
    services.accountHost = accounts.base();
    auto app = std::make_unique<core::TuClientApp>(services);
    app->SetView(&view);

    // Start-up: the list arrives and fills the tree; the game directory is decided.
    app->Open();
    app->StartupCheck();
    ASSERT_TRUE(WaitFor([&] { return view.statusLines.contains("服务器列表信息获取完毕"); }));
    ASSERT_EQ(view.treeGroups.size(), 1);
    const QString games = app->State().game.g_sVornPath;
    EXPECT_EQ(games, tmp.file("launcher/GameClient4/"));
    QFile::link(test::ProgramPath("ostra-fakeclient"), games + "Game.exe");

    // A click on the server connects; the game server checks the handshake.
    app->TreeMouseDown(view.treeGroups[0].servers[0].serverIndex);
    ASSERT_TRUE(WaitFor([&] { return game.Log().contains("handshake ok"); }));
    ASSERT_TRUE(WaitFor([&] { return view.statusLines.contains("服务器状态良好"); }));

    // Start: the login goes to the account service and its reply starts the client.
    view.accountText = "alice";
    view.passwordText = "s3cret";
    app->StartGame();
    ASSERT_TRUE(
        WaitFor([&] { return QFile::exists(report) && !test::ReadFile(report).isEmpty(); }));
    WaitFor([&] { return !QJsonDocument::fromJson(test::ReadFile(report)).isNull(); }, 5000);
    const QJsonObject got = QJsonDocument::fromJson(test::ReadFile(report)).object();
    EXPECT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(got["launchRecord"].toObject()["sServerName"].toString(), "烈焰");
    EXPECT_EQ(got["launchRecord"].toObject()["nServerPort"].toInt(), game.port());
    const QJsonObject env = got["environment"].toObject();
    EXPECT_EQ(env["serverId"].toInt(), 42);
    EXPECT_EQ(env["user_name"].toString(), "alice");
    EXPECT_FALSE(env["user_id"].toString().isEmpty());
    EXPECT_FALSE(env["token"].toString().isEmpty());
    for (const auto& box : prompt.boxes)
        ADD_FAILURE() << "unexpected box: " << box.text.toStdString();
    // The account service never saw the password in its log.
    EXPECT_FALSE(accounts.service().Log().join(' ').contains("s3cret"));

    app.reset();
    qunsetenv("OSTRA_FAKECLIENT_REPORT");
    folders.reset();
}

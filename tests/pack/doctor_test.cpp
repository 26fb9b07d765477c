// ostra-pack doctor against the reference services: a sound deployment passes every check, and
// each fault an operator makes is named on its own line with its cause.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "devserver/account_service_server.h"
#include "devserver/file_service_server.h"
#include "devserver/game_server.h"
#include "devserver/http_server.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

// Everything a player's launcher meets: list service, file host, game server, account service,
// and a launcher composed to point at them, its updates signed.
struct DeploymentOptions {
    QString modList;  // the mod list's text; empty: a sound one
    // wrongKey composes the launcher with the second key pair, so the site's signature, made with
    // the first, does not verify.
    bool wrongKey = false;
    // Runs after the site is signed, letting a case change or remove published files behind the
    // signature.
    std::function<void(const test::TempDir&)> afterPublish = {};
};

struct Deployment {
    using Options = DeploymentOptions;

    Deployment() : Deployment(Options{}) {}
    // The order matters. The file server and game server must be running before their address and
    // port go into the list data. The site must be published before afterPublish alters it. The
    // list and account services must exist before the config and compose read their bases.
    explicit Deployment(const Options& options) {
        files = std::make_unique<devserver::FileService>(dir.file("site"));
        QDir().mkpath(dir.file("site"));
        // 3000 and 700 bytes. The 3000 is what the version file signs for mod_devo.zip, as a fault
        // case's message shows.
        dir.write("site/mod_devo.zip", QByteArray(3000, 'F'));
        dir.write("site/mod_devo_patch.zip", QByteArray(700, 'P'));
        files->Register(filesHttp.server());
        EXPECT_GT(filesHttp.Start(), 0);
        EXPECT_GT(game.Start(), 0);

        // Two key pairs: op signs the site, and other exists only for the wrongKey case.
        EXPECT_EQ(Pack({"keygen", "-o", dir.file("op")}).code, 0);
        EXPECT_EQ(Pack({"keygen", "-o", dir.file("other")}).code, 0);
        EXPECT_EQ(
            Pack({"publish", "--key", dir.file("op.key"), "--version", "3", dir.file("site")}).code,
            0);
        if (options.afterPublish)
            options.afterPublish(dir);

        QJsonObject mod{
            {"modData", QJsonArray{QJsonObject{
                            {"srvlist", "{base}/gsl/auth/server_list_auth/s.json"},
                            {"winURL", QString(filesHttp.base() + "/")},
                            {"noticeURL", QString(filesHttp.base() + "/mod_devo_version.txt")}}}}};
        QJsonObject servers{{"serverGroup", QJsonArray{QJsonObject{{"tag", 1}, {"name", "一区"}}}},
                            {"serverData", QJsonArray{QJsonObject{{"tag", 1},
                                                                  {"srvid", 5},
                                                                  {"port", game.port()},
                                                                  {"state", 2},
                                                                  {"srvname", "烈焰"},
                                                                  {"srvip", "127.0.0.1"}}}}};
        // When modList is set, that raw text is served in place of the object, which lets a case
        // serve malformed JSON.
        QJsonObject data{{"index", QJsonArray{"{base}/gsl/auth/mod_list_auth/m.json"}},
                         {"modLists", QJsonObject{{"m.json", options.modList.isEmpty()
                                                                 ? QJsonValue(mod)
                                                                 : QJsonValue(options.modList)}}},
                         {"serverLists", QJsonObject{{"s.json", servers}}}};
        list = std::make_unique<devserver::ServedOnLoopback<devserver::ListService>>(data);
        accounts =
            std::make_unique<devserver::ServedOnLoopback<devserver::AccountService>>(QJsonObject{});
        const QString config =
            dir.write("c.json", QStringLiteral(R"({"sTitle": "医生", "sAppName": "Ostra",
                                         "ServerListURL": "%1/gsl/main/index"})")
                                    .arg(list->base())
                                    .toUtf8());
        launcher = dir.file("launcher");
        const test::PackRun composed =
            Pack({"compose", "--image", dir.write("image", QByteArray(500, 'I')), "--config",
                  config, "--update-key", dir.file(options.wrongKey ? "other.pub" : "op.pub"),
                  "--account-host", accounts->base(), "-o", launcher});
        EXPECT_EQ(composed.code, 0) << composed.err.toStdString();
    }

    static test::PackRun Pack(const QStringList& args) { return test::RunPackCommand(args); }
    // The time-out bounds each wait; a silent server is given up after it.
    test::PackRun Doctor(QStringList extra = {}, const QString& timeout = "2") const {
        return Pack(QStringList{"doctor", launcher, "--timeout", timeout} + extra);
    }

    // Declared first, so it is destroyed last, after the servers that use its folder.
    test::TempDir dir;
    std::unique_ptr<devserver::FileService> files;
    devserver::HttpServer filesHttp;
    devserver::GameServer game;
    std::unique_ptr<devserver::ServedOnLoopback<devserver::ListService>> list;
    std::unique_ptr<devserver::ServedOnLoopback<devserver::AccountService>> accounts;
    QString launcher;
};

// The report line that starts with `mark` and mentions `what`.
QString LineOf(const QByteArray& out, const char* mark, const QString& what) {
    // Returns the first matching line, or an empty string when none matches, which callers check
    // with isEmpty.
    for (const QString& line : QString::fromUtf8(out).split(u'\n'))
        if (line.startsWith(QString::fromUtf8(mark)) && line.contains(what))
            return line;
    return {};
}

}  // namespace

TEST(Doctor, ASoundDeploymentPassesEveryCheck) {
    Deployment d;
    // --deep is passed so the checks against the packages' signed contents also run.
    const test::PackRun r = d.Doctor({"--deep"});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("all ")) << r.out.toStdString();
    for (const char* what :
         {"mod-list index", "mod list", "server list", "game server 烈焰", "version file",
          "signature", "package", "notice page", "account service"})
        EXPECT_FALSE(LineOf(r.out, "✓", QString::fromUtf8(what)).isEmpty()) << what << "\n"
                                                                            << r.out.toStdString();
    // The game server's log proves that doctor completed a handshake, not just a connection.
    EXPECT_TRUE(d.game.Log().contains("handshake ok"));

    const test::PackRun json = d.Doctor({"--json"});
    EXPECT_EQ(json.code, 0);
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(report["failed"].toInt(), 0);
    // The JSON form reports no failures and lists more than eight checks.
    EXPECT_GT(report["checks"].toArray().size(), 8);
}

TEST(Doctor, EachFaultIsNamedWithItsCause) {
    struct Case {
        const char* name;
        Deployment::Options options;
        QStringList extra;
        const char* failing;  // what the ✗ line names
        const char* cause;    // and what it says
    };
    // Same size as the published package, so only its content differs from what was signed.
    const QByteArray changed(3000, 'X');
    const Case cases[] = {
        {"mod list with a missing comma",
         {R"({"modData": [{"srvlist": "x" "winURL": "y"}]})"},
         {},
         "mod list",
         "not JSON (line 1, column"},
        {"launcher composed with another key", {{}, true}, {}, "signature", "does not verify"},
        {"missing package",
         {{},
          false,
          [](const test::TempDir& d) { QFile::remove(d.file("site/mod_devo_patch.zip")); }},
         {},
         "package",
         "HTTP 404"},
        {"package changed after publishing",
         {{}, false, [changed](const test::TempDir& d) { d.write("site/mod_devo.zip", changed); }},
         {"--deep"},
         "mod_devo.zip",
         "differs from the signed"},
        {"package grown after publishing",
         {{}, false, [](const test::TempDir& d) { d.write("site/mod_devo.zip", "short"); }},
         {},
         "mod_devo.zip",
         "the version file signs 3000"},
    };
    for (const Case& c : cases) {
        Deployment d(c.options);
        const test::PackRun r = d.Doctor(c.extra);
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out.toStdString();
        const QString line = LineOf(r.out, "✗", QString::fromUtf8(c.failing));
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.cause)))
            << c.name << ": " << line.toStdString() << "\n"
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("checks failed")) << c.name;
    }
}

TEST(Doctor, GameServersThatDoNotAnswerAreNamedWithTheirAddress) {
    Deployment d;
    // The port is kept before stopping so that a silent listener can take the same port next.
    const int port = d.game.port();
    d.game.Stop();
    test::PackRun r = d.Doctor();
    EXPECT_EQ(r.code, 1);
    // The failing line names the server and its address, with the port the game server had.
    EXPECT_TRUE(LineOf(r.out, "✗", QStringLiteral("game server 烈焰 (127.0.0.1:%1)").arg(port))
                    .contains("cannot connect"))
        << r.out.toStdString();

    // A port that takes the connection and never speaks.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, quint16(port)));
    // A 0.3-second timeout keeps the wait short. The listener accepts the connection but never
    // sends, so doctor reports that no handshake challenge arrived.
    r = d.Doctor({}, "0.3");
    EXPECT_TRUE(
        LineOf(r.out, "✗", QStringLiteral("game server 烈焰")).contains("no handshake challenge"))
        << r.out.toStdString();
}

TEST(Doctor, UsageErrorsExitTwo) {
    test::TempDir dir;
    // A missing launcher argument, a file that is not a launcher and a missing file all exit 2.
    EXPECT_EQ(test::RunPackCommand({"doctor"}).code, 2);
    EXPECT_EQ(test::RunPackCommand({"doctor", dir.write("x", "not a launcher")}).code, 2);
    EXPECT_EQ(test::RunPackCommand({"doctor", dir.file("missing")}).code, 2);
}

// ostra-devserver: the reference services on loopback, for the demo and the integration tests.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "devserver/account_service_server.h"
#include "devserver/file_service_server.h"
#include "devserver/game_server.h"
#include "devserver/http_server.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "catalogue/json_error_text.h"

using namespace ostra::devserver;

namespace {

// Prints the synopsis to standard error and gives exit status 2, the status also used when a data
// file cannot be read; failing to listen gives 1 instead.
int Usage() {
    std::cerr
        << "usage: ostra-devserver [--list DATA.json [--list-port PORT]]\n"
           "                       [--account [--account-port PORT] [--account-data FILE]]\n"
           "                       [--game [--game-port PORT]] [--files DIR [--files-port PORT]]\n"
           "  Serves the list service, the account service and the game server on 127.0.0.1\n"
           "  (port 0 or none: any free port) and prints \"list http://127.0.0.1:PORT\",\n"
           "  \"account http://127.0.0.1:PORT\", \"game 127.0.0.1:PORT\" and\n"
           "  \"files http://127.0.0.1:PORT\" (a folder served with ranges) once each listens;\n"
           "  the services' logs (phone codes among them) follow on standard output.\n"
           "  Ends on SIGINT/SIGTERM.\n";
    return 2;
}

// Written only by the SIGINT and SIGTERM handlers; volatile sig_atomic_t makes that write visible
// to the pause() loop at the end of main.
volatile std::sig_atomic_t g_stop = 0;

// Prints why and returns nullopt when the file cannot be opened, is not JSON or has something
// other than an object at its top level.
std::optional<QJsonObject> ReadJsonObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "ostra-devserver: cannot read " << path.toStdString() << "\n";
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    // JsonErrorText runs before fromJson so that the message can say where parsing stopped, which
    // fromJson's null document would not tell.
    if (const QString error = ostra::catalogue::JsonErrorText(text); !error.isEmpty()) {
        std::cerr << "ostra-devserver: " << path.toStdString() << ": not JSON, "
                  << error.toStdString() << "\n";
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) {
        std::cerr << "ostra-devserver: " << path.toStdString() << " is not a JSON object\n";
        return std::nullopt;
    }
    return doc.object();
}

// Each service's requests on standard output: "list: GET /gsl/main/index 200 87".
std::function<void(const QString&)> RequestLog(const char* service) {
    // std::endl flushes each line, so a test reading the pipe sees every request as soon as it is
    // logged.
    return [service](const QString& line) {
        std::cout << service << ": " << line.toStdString() << std::endl;
    };
}

// Lists given as text are served as they stand, broken ones included (that is how the launcher's
// handling of a broken list is shown); say where each stops being JSON, so a broken list is
// never served by mistake unnoticed.
void WarnOfBrokenLists(const QString& path, const QJsonObject& data) {
    // Only entries given as strings are checked; entries given as JSON values were already parsed
    // along with the file.
    for (const char* kind : {"modLists", "serverLists"}) {
        const QJsonObject lists = data.value(QLatin1String(kind)).toObject();
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            if (!it.value().isString())
                continue;
            const QString error = ostra::catalogue::JsonErrorText(it.value().toString().toUtf8());
            if (!error.isEmpty())
                std::cerr << "ostra-devserver: " << path.toStdString() << ": " << kind << " "
                          << it.key().toStdString() << " is served as it stands but is not "
                          << "JSON, " << error.toStdString() << "\n";
        }
    }
}

// Accepts 0 to 65535, where 0 asks for a free port; "70000" converts but fails the range check,
// and "abc" fails the conversion, so both lead to Usage.
bool ParsePort(const QString& text, int* port) {
    bool ok = false;
    *port = text.toInt(&ok);
    return ok && *port >= 0 && *port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString listData, accountData, filesFolder;
    bool account = false, game = false;
    int listPort = 0, accountPort = 0, gamePort = 0, filesPort = 0;
    // An option that takes a value matches only when a value follows it, so "--list" as the last
    // word falls through to the final else and ends in Usage.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--list" && i + 1 < args.size())
            listData = args[++i];
        else if (args[i] == u"--list-port" && i + 1 < args.size()) {
            if (!ParsePort(args[++i], &listPort))
                return Usage();
        } else if (args[i] == u"--account")
            account = true;
        else if (args[i] == u"--account-port" && i + 1 < args.size()) {
            if (!ParsePort(args[++i], &accountPort))
                return Usage();
        } else if (args[i] == u"--account-data" && i + 1 < args.size())
            accountData = args[++i];
        else if (args[i] == u"--game")
            game = true;
        else if (args[i] == u"--files" && i + 1 < args.size())
            filesFolder = args[++i];
        else if (args[i] == u"--files-port" && i + 1 < args.size()) {
            if (!ParsePort(args[++i], &filesPort))
                return Usage();
        } else if (args[i] == u"--game-port" && i + 1 < args.size()) {
            if (!ParsePort(args[++i], &gamePort))
                return Usage();
        } else
            return Usage();
    }
    // At least one service must be asked for; port options alone serve nothing.
    if (listData.isEmpty() && !account && !game && filesFolder.isEmpty())
        return Usage();

    // Constructed whether or not --game was given, so the shutdown sequence below can call Stop on
    // it unconditionally.
    GameServer gameServer;
    if (game) {
        gameServer.onLog = [](const QString& line) {
            std::cout << "game: " << line.toStdString() << std::endl;
        };
        if (gameServer.Start(gamePort) < 0) {
            std::cerr << "ostra-devserver: cannot listen on 127.0.0.1:" << gamePort << "\n";
            return 1;
        }
        // The address lines come out in this order, game, list, account, files, each only once its
        // server is listening.
        std::cout << "game 127.0.0.1:" << gameServer.port() << std::endl;
    }

    std::unique_ptr<ServedOnLoopback<ListService>> list;
    if (!listData.isEmpty()) {
        const std::optional<QJsonObject> data = ReadJsonObject(listData);
        if (!data)
            return 2;
        WarnOfBrokenLists(listData, *data);
        list = std::make_unique<ServedOnLoopback<ListService>>(*data, listPort, RequestLog("list"));
        // ServedOnLoopback starts its server in its constructor and reports -1 as the port when
        // the bind failed.
        if (list->port() < 0) {
            std::cerr << "ostra-devserver: cannot listen on 127.0.0.1:" << listPort << "\n";
            return 1;
        }
        std::cout << "list " << list->base().toStdString() << std::endl;
    }

    std::unique_ptr<ServedOnLoopback<AccountService>> accounts;
    if (account) {
        // Without --account-data the service starts from an empty object.
        QJsonObject data;
        if (!accountData.isEmpty()) {
            const std::optional<QJsonObject> read = ReadJsonObject(accountData);
            if (!read)
                return 2;
            data = *read;
        }
        accounts = std::make_unique<ServedOnLoopback<AccountService>>(data, accountPort,
                                                                      RequestLog("account"));
        if (accounts->port() < 0) {
            std::cerr << "ostra-devserver: cannot listen on 127.0.0.1:" << accountPort << "\n";
            return 1;
        }
        // The account service's own log lines, phone codes among them, go to standard output
        // without a prefix.
        accounts->service().SetLogSink(
            [](const QString& line) { std::cout << line.toStdString() << std::endl; });
        std::cout << "account " << accounts->base().toStdString() << std::endl;
    }

    // Built even without --files; the folder is registered and the server started only when one
    // was given.
    FileService files(filesFolder);
    HttpServer filesHttp;
    if (!filesFolder.isEmpty()) {
        files.Register(filesHttp.server());
        filesHttp.SetRequestLog(RequestLog("files"));
        if (filesHttp.Start(filesPort) < 0) {
            std::cerr << "ostra-devserver: cannot listen on 127.0.0.1:" << filesPort << "\n";
            return 1;
        }
        std::cout << "files " << filesHttp.base().toStdString() << std::endl;
    }

    // The handlers are installed only once every requested service listens, so a signal during
    // startup still ends the process the default way.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop) pause();
    // The list and account servers go first by destroying their wrappers; the game and file
    // servers are then stopped explicitly.
    list.reset();
    accounts.reset();
    gameServer.Stop();
    filesHttp.Stop();
    return 0;
}

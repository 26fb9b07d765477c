// ostra-devserver: the reference services on loopback, for the demo and the integration tests.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "devserver/http_server.h"
#include "devserver/list_service_server.h"

using namespace ostra::devserver;

namespace {

int Usage() {
    std::cerr << "usage: ostra-devserver --list DATA.json [--list-port PORT]\n"
                 "  Serves the list service on 127.0.0.1 (port 0 or none: any free port) and\n"
                 "  prints \"list http://127.0.0.1:PORT\" once it listens. Ends on SIGINT/SIGTERM.\n";
    return 2;
}

volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString listData;
    int listPort = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--list" && i + 1 < args.size())
            listData = args[++i];
        else if (args[i] == u"--list-port" && i + 1 < args.size())
            listPort = args[++i].toInt();
        else
            return Usage();
    }
    if (listData.isEmpty())
        return Usage();

    QFile file(listData);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "ostra-devserver: cannot read " << listData.toStdString() << "\n";
        return 2;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        std::cerr << "ostra-devserver: " << listData.toStdString()
                  << " is not a JSON object: " << error.errorString().toStdString() << "\n";
        return 2;
    }

    ListService list(doc.object());
    HttpServer http;
    list.Register(http.server());
    if (http.Start(listPort) < 0) {
        std::cerr << "ostra-devserver: cannot listen on 127.0.0.1:" << listPort << "\n";
        return 1;
    }
    list.SetBase(http.base());
    std::cout << "list " << http.base().toStdString() << std::endl;

    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop)
        pause();
    http.Stop();
    return 0;
}

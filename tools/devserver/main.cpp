// ostra-devserver: the reference services on loopback, for the demo and the integration tests.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>

#include "devserver/file_service_server.h"
#include "devserver/http_server.h"
#include "devserver/list_service_server.h"

using namespace ostra::devserver;

namespace {

int Usage() {
    std::cerr << "usage: ostra-devserver [--list DATA.json [--list-port PORT]]\n"
                 "                      [--files DIR [--files-port PORT]]\n"
                 "  Serves the list service and a folder of files on 127.0.0.1 (port 0 or none:\n"
                 "  any free port) and prints \"list http://127.0.0.1:PORT\" and\n"
                 "  \"files http://127.0.0.1:PORT\" once each listens. Ends on SIGINT/SIGTERM.\n";
    return 2;
}

volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString listData, filesFolder;
    int listPort = 0, filesPort = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--list" && i + 1 < args.size())
            listData = args[++i];
        else if (args[i] == u"--list-port" && i + 1 < args.size())
            listPort = args[++i].toInt();
        else if (args[i] == u"--files" && i + 1 < args.size())
            filesFolder = args[++i];
        else if (args[i] == u"--files-port" && i + 1 < args.size())
            filesPort = args[++i].toInt();
        else
            return Usage();
    }
    if (listData.isEmpty() && filesFolder.isEmpty())
        return Usage();

    std::unique_ptr<ListService> list;
    HttpServer http;
    if (!listData.isEmpty()) {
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
        list = std::make_unique<ListService>(doc.object());
        list->Register(http.server());
        if (http.Start(listPort) < 0) {
            std::cerr << "ostra-devserver: cannot listen on 127.0.0.1:" << listPort << "\n";
            return 1;
        }
        list->SetBase(http.base());
        std::cout << "list " << http.base().toStdString() << std::endl;
    }

    FileService files(filesFolder);
    HttpServer filesHttp;
    if (!filesFolder.isEmpty()) {
        files.Register(filesHttp.server());
        if (filesHttp.Start(filesPort) < 0) {
            std::cerr << "ostra-devserver: cannot listen on 127.0.0.1:" << filesPort << "\n";
            return 1;
        }
        std::cout << "files " << filesHttp.base().toStdString() << std::endl;
    }

    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop)
        pause();
    http.Stop();
    filesHttp.Stop();
    return 0;
}

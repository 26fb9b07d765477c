// An HTTP server on 127.0.0.1 running on a thread of its own, for the reference services: start
// it, learn its port, stop it. Tests run it in-process; ostra-devserver runs it as a program.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace ostra::devserver {

class HttpServer {
public:
    HttpServer();
    ~HttpServer();  // stops the server

    httplib::Server& server() { return *server_; }

    // Told one line per answered request, "METHOD PATH STATUS BYTES", on the server's thread.
    // Set before Start. The query is left out: it carries the list service's signatures.
    void SetRequestLog(std::function<void(const QString&)> log);

    // Binds 127.0.0.1:port (0 picks a free port) and starts serving. Returns the port, or -1.
    int Start(int port = 0);
    void Stop();
    int port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace ostra::devserver

#include "devserver/http_server.h"

#include <httplib.h>

#include <QByteArray>

#include <chrono>

namespace ostra::devserver {

HttpServer::HttpServer() : server_(std::make_unique<httplib::Server>()) {
    // Tests read replies whole; keep-alive would only hold sockets open between them.
    server_->set_keep_alive_max_count(1);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
}

void HttpServer::SetRequestLog(std::function<void(const QString&)> log) {
    server_->set_logger([log = std::move(log)](const httplib::Request& request,
                                               const httplib::Response& response) {
        // A streamed answer has no body here; its length header says what was sent.
        qint64 bytes = qint64(response.body.size());
        if (bytes == 0 && response.has_header("Content-Length"))
            bytes =
                QByteArray::fromStdString(response.get_header_value("Content-Length")).toLongLong();
        log(QStringLiteral("%1 %2 %3 %4")
                .arg(QString::fromStdString(request.method), QString::fromStdString(request.path))
                .arg(response.status)
                .arg(bytes));
    });
}

HttpServer::~HttpServer() {
    Stop();
}

int HttpServer::Start(int port) {
    const bool bound = port == 0 ? (port_ = server_->bind_to_any_port("127.0.0.1")) > 0
                                 : server_->bind_to_port("127.0.0.1", port_ = port);
    if (!bound) {
        port_ = -1;
        return -1;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop() that comes before the loop runs would be lost and the join would hang: return
    // only once the server is serving.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void HttpServer::Stop() {
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

}  // namespace ostra::devserver

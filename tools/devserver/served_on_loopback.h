// A reference service (list or account) served over HTTP on 127.0.0.1 for as long as this object
// lives: the service is registered, the server started on a free port and the service told where
// it is reached.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <utility>

#include "devserver/http_server.h"

namespace ostra::devserver {

template <class Service>
class ServedOnLoopback {
  public:
    // Port 0 picks a free port.
    // `requestLog`, when given, is told one line per request (see HttpServer::SetRequestLog).
    explicit ServedOnLoopback(QJsonObject data, int port = 0,
                              std::function<void(const QString&)> requestLog = {})
        : service_(std::move(data)) {
        service_.Register(http_.server());
        if (requestLog)
            http_.SetRequestLog(std::move(requestLog));
        if (http_.Start(port) > 0)
            service_.SetBase(http_.base());
    }

    // -1 when no port could be bound.
    int port() const { return http_.port(); }
    QString base() const { return http_.base(); }
    Service& service() { return service_; }
    const Service& service() const { return service_; }

  private:
    // Declared first so that it outlives the server, whose threads call it.
    Service service_;
    HttpServer http_;
};

}  // namespace ostra::devserver

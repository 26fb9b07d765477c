// A folder served over HTTP for the download tests and the demo: GET with single byte ranges,
// and, when told, answers that break off after a number of body bytes, as a failing line or an
// overloaded server does, so the launcher's resume can be tested.
#pragma once

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace httplib {
class Server;
class Request;
class Response;
}  // namespace httplib

namespace ostra::devserver {

class FileService {
  public:
    explicit FileService(QString folder);

    // Serves every path below the folder; names that would climb out of it are not found.
    void Register(httplib::Server& server);

    // The next `times` answers for `path` ("/mod_devo.zip"; -1: all of them) close the
    // connection after `bytes` bytes of their body.
    void SetCut(const QString& path, qint64 bytes, int times = 1);

    // Every request so far, "PATH" or "PATH RANGE" ("/a.zip bytes=100-").
    QStringList Log() const;

    // Called on the server's thread for every request before it is answered.
    std::function<void(const QString& path)> onRequest;

  private:
    struct Cut {
        qint64 bytes = 0;
        int times = 0;
    };
    void Handle(const httplib::Request& request, httplib::Response& response);
    qint64 TakeCut(const QString& path);

    QString folder_;
    mutable QMutex mutex_;
    QMap<QString, Cut> cuts_;
    QStringList log_;
};

}  // namespace ostra::devserver

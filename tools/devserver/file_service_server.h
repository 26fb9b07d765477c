// A folder served over HTTP for the download tests and the demo: GET with single byte ranges
// validated by If-Range against the file's ETag and Last-Modified, and, when told, answers that
// break off part-way through the body, as a failing line does, so the launcher's resume can be
// tested.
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

    // Answers for `path` ("/mod_devo.zip") close the connection when their body reaches byte
    // `offset` of the file, unless they start at or after it: a line that always fails at the
    // same place. A client that resumes from there passes it (and meets the next break, if any).
    // Fixed places rather than counted answers, because an HTTP client may quietly repeat a
    // request whose connection broke before its answer began.
    void AddBreak(const QString& path, qint64 offset);
    // The line is mended: answers for `path` come whole again.
    void ClearBreaks(const QString& path);

    // Every request so far, "PATH" or "PATH RANGE" ("/a.zip bytes=100-").
    QStringList Log() const;
    // The If-Range of every request that had one, "PATH IF-RANGE", in order.
    QStringList IfRangeLog() const;

    // Called on the server's thread for every request before it is answered.
    std::function<void(const QString& path)> onRequest;

  private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    // The first break after `start`, or -1.
    qint64 BreakAfter(const QString& path, qint64 start) const;

    QString folder_;
    mutable QMutex mutex_;
    QMap<QString, QList<qint64>> breaks_;
    QStringList log_;
    QStringList ifRangeLog_;
};

}  // namespace ostra::devserver

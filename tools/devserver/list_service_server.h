// The reference list service: serves the mod-list index, mod lists and server lists of an
// operator data file, checking every signature and time stamp as an operator's service would,
// and misbehaving on request so the launcher's fallbacks can be tested.
#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
class Request;
class Response;
}  // namespace httplib

namespace ostra::devserver {

// How a path misbehaves, for the next `times` requests (-1: always).
struct Fault {
    QString mode;  // "500", "reset", "notjson", "empty", "huge", "cut"
    int times = -1;
};

class ListService {
  public:
    // `data` is the operator data file (see tools/devserver/README.md).
    explicit ListService(QJsonObject data);
    ~ListService();

    void Register(httplib::Server& server);
    // Where the service is reached, "http://127.0.0.1:PORT"; fills "{base}" in the data.
    void SetBase(const QString& base) { base_ = base; }

    void SetFault(const QString& path, const Fault& fault);
    // Every request so far, as "PATH?QUERY", and what the service said of it.
    QStringList Log() const;

    // The service time now, as the launcher computes it.
    static qint64 ServiceTimeNow();
    static QString ExpectedSign(const QString& signedText);

  private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    // Applies a fault to the path, if one is set; true when the reply is made.
    bool Misbehave(const std::string& path, httplib::Response& response);
    bool CheckTime(const httplib::Request& request, QString* why) const;
    QString Fill(QString text) const;
    std::optional<QString> ListText(QStringView kind, const QString& name) const;
    void Record(const httplib::Request& request, const QString& verdict);

    QJsonObject data_;
    QString base_;
    mutable QMutex mutex_;
    std::map<std::string, Fault> faults_;
    QStringList log_;
};

}  // namespace ostra::devserver

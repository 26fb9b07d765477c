/*
 * Serves signed JSON lists for launcher tests from an operator data object. Requests whose time
 * stamp or MD5 signature do not match are refused. Register sends GETs under /gsl/ and /backup/ to
 * Handle. Handle first applies any fault set for the path, then checks time and sign. It picks the
 * list by the last path segment and answers it plain, substituted, or XXTEA-enciphered and
 * Base64-encoded. Faults come from the data's "faults" object and from POST /control/fault. Faults
 * and the log are kept under mutex_; data_ and base_ are read without it.
 */
#include "devserver/list_service_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <httplib.h>

#include "appendix/xxtea_codec.h"
#include "devserver/mod_list_substitution.h"
#include "ostra/build_config.h"
#include "platform/ansi_text.h"

namespace ostra::devserver {
namespace {

constexpr char kModListAuth[] = "/gsl/auth/mod_list_auth";
constexpr char kServerListAuth[] = "/gsl/auth/server_list_auth";
constexpr char kMain[] = "/gsl/main/";
constexpr char kBackup[] = "/backup/";
// A time stamp this far from ours is refused.
constexpr qint64 kTimeTolerance = 300;

// Only the first occurrence is removed.
QString RemoveFirst(QString text, const QString& part) {
    const int at = text.indexOf(part);
    if (at >= 0)
        text.remove(at, part.size());
    return text;
}

QString Param(const httplib::Request& request, const char* name) {
    return QString::fromStdString(request.get_param_value(name));
}

QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

ListService::ListService(QJsonObject data) : data_(std::move(data)) {
    const QJsonObject faults = data_.value(u"faults").toObject();
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        const QJsonObject f = it.value().toObject();
        // A missing "times" gives -1, so the fault never runs out. A missing "mode" gives an empty
        // string, which Misbehave treats as a reset.
        faults_[it.key().toStdString()] = {f.value(u"mode").toString(),
                                           f.value(u"times").toInt(-1)};
    }
}

ListService::~ListService() = default;

qint64 ListService::ServiceTimeNow() {
    const QDateTime local = QDateTime::currentDateTime();
    // The local wall-clock date and time are read as if they were UTC, then 28800 s are taken off,
    // so the result depends on the machine's time zone.
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch() - 28800;
}

QString ListService::ExpectedSign(const QString& signedText) {
    QByteArray ascii;
    // Each non-ASCII code point becomes a single '?' (a surrogate pair too, because of toUcs4).
    // The MD5 digest is then given as lowercase hex.
    for (char32_t c : signedText.toUcs4()) ascii += c < 0x80 ? char(c) : '?';
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex());
}

void ListService::SetFault(const QString& path, const Fault& fault) {
    QMutexLocker lock(&mutex_);
    faults_[path.toStdString()] = fault;
}

QStringList ListService::Log() const {
    QMutexLocker lock(&mutex_);
    return log_;
}

void ListService::Record(const httplib::Request& request, const QString& verdict) {
    QString line = QString::fromStdString(request.path);
    if (!request.params.empty()) {
        QStringList query;
        for (const auto& [k, v] : request.params)
            query << QString::fromStdString(k) + u'=' + QString::fromStdString(v);
        line += u'?' + query.join(u'&');
    }
    QMutexLocker lock(&mutex_);
    log_ << line + QStringLiteral(" -> ") + verdict;
}

QString ListService::Fill(QString text) const {
    // Every "{base}" is replaced; before SetBase it becomes empty.
    return text.replace(QStringLiteral("{base}"), base_);
}

bool ListService::CheckTime(const httplib::Request& request, QString* why) const {
    bool ok = false;
    const qint64 time = Param(request, "time").toLongLong(&ok);
    // A missing or non-numeric time fails as well as one off by more than 300 s.
    if (!ok || qAbs(time - ServiceTimeNow()) > kTimeTolerance) {
        *why = QStringLiteral("time stamp missing or off by more than %1 s").arg(kTimeTolerance);
        return false;
    }
    return true;
}

bool ListService::Misbehave(const std::string& path, httplib::Response& response) {
    Fault fault;
    {
        QMutexLocker lock(&mutex_);
        auto it = faults_.find(path);
        // A count of 0 means spent. -1 is never counted down, and a positive count falls by one
        // per faulted answer: times 2 gives two faults, then normal answers.
        if (it == faults_.end() || it->second.times == 0)
            return false;
        fault = it->second;
        if (it->second.times > 0)
            --it->second.times;
    }
    if (fault.mode == u"500") {
        response.status = 500;
        response.set_content("internal error", "text/plain");
    } else if (fault.mode == u"notjson") {
        response.set_content("<html><body>not the list you are looking for</body></html>",
                             "text/html");
    } else if (fault.mode == u"empty") {
        response.set_content("", "application/json");
    } else if (fault.mode == u"huge") {
        // 20 MiB of '[' labelled as JSON.
        response.set_content(std::string(20 * 1024 * 1024, '['), "application/json");
    } else {
        // "reset" and "cut": announce a body, send part or none of it, drop the connection.
        const size_t sent = fault.mode == u"cut" ? 10 : 0;
        // A length of 1000 is announced, then 10 or 0 bytes are written and the provider returns
        // false, so the connection ends short of it.
        response.set_content_provider(1000, "application/json",
                                      [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset == 0 && sent > 0)
                                              sink.write("{\"data\":[\"", sent);
                                          return false;
                                      });
    }
    return true;
}

std::optional<QString> ListService::ListText(QStringView kind, const QString& name) const {
    // An object is served as compact JSON; a string is served as it stands (for broken lists).
    const QJsonValue list = data_.value(kind).toObject().value(name);
    // A missing kind or name gives nullopt, which Handle answers with 404.
    if (list.isObject())
        return Fill(QString::fromUtf8(Compact(list.toObject())));
    if (list.isString())
        return Fill(list.toString());
    return std::nullopt;
}

void ListService::Handle(const httplib::Request& request, httplib::Response& response) {
    const QString path = QString::fromStdString(request.path);
    if (Misbehave(request.path, response)) {
        Record(request, QStringLiteral("fault"));
        return;
    }
    auto refuse = [&](const QString& why) {
        response.status = 403;
        response.set_content(why.toStdString(), "text/plain");
        Record(request, QStringLiteral("403 ") + why);
    };
    auto reply = [&](const QByteArray& body) {
        response.set_content(body.toStdString(), "application/json");
        Record(request, QStringLiteral("200"));
    };
    // A "signKey" in the data overrides the build's key.
    const QString key = data_.value(u"signKey").toString(QString::fromLatin1(build::kListSignKey));
    const QString time = Param(request, "time");
    const QString sign = Param(request, "sign");
    QString why;

    if (path.startsWith(QLatin1String(kMain)) && Param(request, "type") == u"getaway") {
        if (!CheckTime(request, &why))
            return refuse(why);
        // Signed over key and time only, not the path: key "k" and time "1000" must give the MD5
        // of "key=k&time=1000".
        if (sign != ExpectedSign(QStringLiteral("key=") + key + QStringLiteral("&time=") + time))
            return refuse(QStringLiteral("bad sign"));
        QJsonArray entries;
        for (const QJsonValue& v : data_.value(u"index").toArray()) entries << Fill(v.toString());
        return reply(Compact({{"data", entries}}));
    }

    // /gsl/main/ paths without type=getaway count as mod lists.
    const bool modList =
        path.startsWith(QLatin1String(kModListAuth)) || path.startsWith(QLatin1String(kMain));
    const bool serverList = path.startsWith(QLatin1String(kServerListAuth));
    const bool backup = path.startsWith(QLatin1String(kBackup));
    if (modList || serverList) {
        if (!CheckTime(request, &why))
            return refuse(why);
        // The signed data is the path minus its prefix. "/gsl/main/a.json" gives "a.json", and
        // "/gsl/auth/server_list_auth/s.json" gives "/s.json".
        const QString data = RemoveFirst(
            RemoveFirst(path, QLatin1String(serverList ? kServerListAuth : kModListAuth)),
            QLatin1String(kMain));
        const QString expected =
            ExpectedSign(QStringLiteral("data=") + data + QStringLiteral("&key=") + key +
                         QStringLiteral("&time=") + time);
        if (sign != expected)
            return refuse(QStringLiteral("bad sign"));
    }
    // Only the last segment names the list: "/backup/x/y.json" looks up "y.json".
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // Backup paths skip the time and sign checks.
    if (modList || backup) {
        const std::optional<QString> json = ListText(u"modLists", name);
        if (!json) {
            response.status = 404;
            return Record(request, QStringLiteral("404"));
        }
        return reply(data_.value(u"substituteModLists").toBool() ? SubstitutedModListBody(*json)
                                                                 : json->toUtf8());
    }
    if (serverList) {
        const std::optional<QString> json = ListText(u"serverLists", name);
        if (!json) {
            response.status = 404;
            return Record(request, QStringLiteral("404"));
        }
        if (!data_.value(u"encryptServerLists").toBool())
            return reply(json->toUtf8());
        // The marker comes first, then the XXTEA cipher of the ANSI-converted text under the
        // launcher key; the whole is Base64-encoded.
        const QByteArray cipher =
            appendix::XxteaMarker() +
            appendix::XxteaEncrypt(platform::ToAnsi(*json), appendix::LauncherXxteaKey());
        return reply(cipher.toBase64());
    }
    // Other paths under /gsl/ are not found.
    response.status = 404;
    Record(request, QStringLiteral("404"));
}

void ListService::Register(httplib::Server& server) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    server.Get(R"(/gsl/.*)", handler);
    server.Get(R"(/backup/.*)", handler);
    // The control routes take no time stamp or signature.
    server.Post("/control/fault",
                [this](const httplib::Request& request, httplib::Response& response) {
                    const QString times = Param(request, "times");
                    // An empty times gives -1. A non-numeric one reads as 0, which leaves the
                    // fault spent from the start.
                    SetFault(Param(request, "path"),
                             {Param(request, "mode"), times.isEmpty() ? -1 : times.toInt()});
                    response.set_content("ok", "text/plain");
                });
    server.Get("/control/log", [this](const httplib::Request&, httplib::Response& response) {
        // One log entry per line.
        response.set_content(Log().join(u'\n').toStdString(), "text/plain");
    });
}

}  // namespace ostra::devserver

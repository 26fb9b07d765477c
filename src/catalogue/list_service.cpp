/*
 * Fetches the list service's signed mod-list index, loads the first mod list that parses into the
 * shared TServerInfo, then asks for that list's server list. RequestMainModList retries the index,
 * and RequestModListIndex tries each entry in turn through RequestModList. LoadModList fills
 * serverInfo_ and hands a freshly signed server-list URL to the downloadServerList callback.
 * Requests are signed with an MD5 over a key and a time stamp derived from local wall-clock time.
 * StartServerListDownload runs one GET on a thread of its own and reports back through queued
 * signals.
 */
#include "catalogue/list_service.h"

#include "catalogue/json_error_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimeZone>

#include <optional>

#include "appendix/sign_text.h"
#include "ostra/build_config.h"
#include "platform/network_failure.h"
#include "platform/termination.h"
#include "platform/trace.h"

namespace ostra::catalogue {

namespace {

// Where a failed request went, without its query (the signature is no one's business): the
// host and port tell a refused connection from a wrong address at a glance.
QString TraceAddress(const QString& url) {
    const QUrl u(url);
    // Without an explicit port, the scheme's default is shown: 443 for https, 80 otherwise.
    return QStringLiteral("%1:%2%3").arg(u.host()).arg(u.port(u.scheme() == u"https" ? 443 : 80)).arg(u.path());
}

QString FailureCause(const platform::HttpResult& result) {
    // A status of 0 means no HTTP reply arrived, so only the transport error is given.
    return result.status != 0 ? QStringLiteral("HTTP %1 (%2)").arg(result.status).arg(result.error)
                              : result.error;
}

}  // namespace

using state::mtError;
using state::mtNormal;

QString ServiceTime(const QDateTime& localNow) {
    // The wall-clock reading taken as UTC: on a machine in UTC+8 this is the true Unix time.
    const QDateTime asUtc(localNow.date(), localNow.time(), Qt::UTC);
    // On a machine set to UTC, the result is 28800 s (8 h) earlier than the true Unix time.
    return QString::number(asUtc.toSecsSinceEpoch() - 28800);
}

QString ServicePath(const QString& address) {
    // The path as the service reads it: decoded. Signed in its percent-encoded form, a path with
    // a space or Chinese characters would never match the service's digest.
    return QUrl(address).path(QUrl::FullyDecoded);
}

QString ListSignKey() {
    return QString::fromLatin1(build::kListSignKey);
}

namespace {

QString RemoveFirst(QString text, const QString& part) {
    // Only the first occurrence is removed; a text without the part is returned unchanged.
    const int at = text.indexOf(part);
    if (at >= 0)
        text.remove(at, part.size());
    return text;
}

QString SignedData(const QString& address, const char* authPrefix) {
    // A path "/gsl/auth/mod_list_auth/gsl/main/mods.json" loses the auth prefix and then
    // "/gsl/main/", leaving "mods.json" as the signed data.
    return RemoveFirst(RemoveFirst(ServicePath(address), QLatin1String(authPrefix)),
                       QStringLiteral("/gsl/main/"));
}

QString Sign(const QString& data, const QString& time) {
    // Entry and server-list requests sign the data, key and time in this order; the index request
    // signs only the key and time.
    return appendix::SignText(QStringLiteral("data=") + data + QStringLiteral("&key=") +
                              ListSignKey() + QStringLiteral("&time=") + time);
}

}  // namespace

TListService::TListService(platform::IHttpClient& http, platform::IClock& clock,
                           TServerInfo& serverInfo, QString& gameType, state::PrintFn print,
                           std::function<void(const QUrl&)> downloadServerList)
    : http_(http),
      clock_(clock),
      serverInfo_(serverInfo),
      gameType_(gameType),
      print_(std::move(print)),
      downloadServerList_(std::move(downloadServerList)) {}

platform::HttpResult TListService::Fetch(const QString& url) {
    platform::HttpOptions options;
    options.userAgent = kCatalogueUserAgent;
    options.noCache = true;
    options.idleTimeoutMs = kListRequestIdleMs;
    options.totalTimeoutMs = kListRequestTotalMs;
    platform::HttpResult result = http_.Get(QUrl(url), options);
    // lastFailure_ is written only on failure, so it keeps the latest failure's text through later
    // successes.
    if (!result.ok) {
        platform::Trace(
            QStringLiteral("list service %1: %2").arg(TraceAddress(url), FailureCause(result)));
        lastFailure_ = platform::NetworkFailureText(result);
    }
    return result;
}

QString TListService::MainIndexUrl(const QString& address, const QString& time) const {
    const QString sign = appendix::SignText(QStringLiteral("key=") + ListSignKey() +
                                            QStringLiteral("&time=") + time);
    // The type parameter follows the sign and is not part of the signed text.
    return address + QStringLiteral("?time=") + time + QStringLiteral("&sign=") + sign +
           QStringLiteral("&type=getaway");
}

QString TListService::ModListUrl(const QString& entry, const QString& time) const {
    return entry + QStringLiteral("?time=") + time + QStringLiteral("&sign=") +
           Sign(SignedData(entry, "/gsl/auth/mod_list_auth"), time);
}

QUrl TListService::ServerListUrl(const QString& address, const QString& time) const {
    return QUrl(address + QStringLiteral("?time=") + time + QStringLiteral("&sign=") +
                Sign(SignedData(address, "/gsl/auth/server_list_auth"), time));
}

bool TListService::RequestMainModList(const QString& address) {
    // One time stamp and sign for every attempt of this check.
    const QString url = MainIndexUrl(address, ServiceTime(clock_.LocalNow()));
    const qint64 started = clock_.TickMs();
    std::optional<qint64> last;  // empty: the next attempt may start at once
    int attempts = 0;
    for (;;) {
        // The launcher is ending: no further attempt.
        if (platform::TerminationRequested() || clock_.TickMs() - started > kIndexGiveUpMs)
            return false;
        // Attempts are spaced more than 10 s apart, except right after a transfer error.
        if (last) {
            // The wait counts from the start of the last attempt: with a 10 000 ms spacing and a 3
            // 000 ms attempt, it sleeps 7 001 ms.
            const qint64 wait = kIndexRetrySpacingMs + 1 - (clock_.TickMs() - *last);
            if (wait > 0)
                clock_.Sleep(wait);
            if (platform::TerminationRequested() || clock_.TickMs() - started > kIndexGiveUpMs)
                return false;
        }
        last = clock_.TickMs();
        ++attempts;
        // 1 is a loaded list, 0 a reply that held no usable list, and −1 a failed transfer.
        const int result = RequestModListIndex(url);
        platform::Trace(QStringLiteral("mod-list index attempt %1: %2").arg(attempts).arg(result));
        if (result == 1)
            return true;
        if (attempts >= kIndexMaxAttempts)
            return false;
        if (result == -1)
            last.reset();
    }
}

int TListService::RequestModListIndex(const QString& url) {
    const platform::HttpResult reply = Fetch(url);
    if (!reply.ok)
        return -1;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    // A reply that is valid JSON without "data" and one that is not JSON both give 0; only their
    // traces differ.
    if (!doc.isObject() || !doc.object().contains(u"data")) {
        const QString error = JsonErrorText(reply.body);
        platform::Trace(QStringLiteral("mod-list index %1: %2")
                            .arg(TraceAddress(url), error.isEmpty() ? QStringLiteral("no \"data\" member")
                                                                    : QStringLiteral("not JSON, ") + error));
        return 0;
    }
    int result = 0;
    for (const QJsonValue& value : doc.object().value(u"data").toArray()) {
        // Each entry gets a time stamp of its own.
        result = RequestModList(ModListUrl(value.toString(), ServiceTime(clock_.LocalNow())));
        if (result == 1)
            return 1;
    }
    // With no success, the result is that of the last entry: a failed final transfer makes the
    // whole index −1, and an empty data array gives 0.
    return result;
}

int TListService::RequestModList(const QString& url) {
    const platform::HttpResult reply = Fetch(url);
    if (!reply.ok)
        return -1;
    return LoadModList(QString::fromUtf8(reply.body)) ? 1 : 0;
}

// An empty backup address is not tried and counts as a failure.
bool TListService::RequestBackupModList(const QString& address) {
    if (address.isEmpty())
        return false;
    const platform::HttpResult reply = Fetch(address);
    if (!reply.ok)
        return false;
    // A completed transfer ends the fallback chain whatever it held.
    LoadModList(QString::fromUtf8(reply.body));
    return true;
}

bool TListService::CheckModListResult() {
    // Success is judged by the server-list address left in serverInfo_, not by what LoadModList
    // returned.
    if (serverInfo_.FModinfo.GetServerLstUrl().isEmpty()) {
        print_(mtError, QStringLiteral("获取登陆器列表失败..."));
        return false;
    }
    print_(mtNormal, QStringLiteral("更新登陆器列表完成..."));
    return true;
}

bool TListService::LoadModList(const QString& body) {
    // Clearing first means a list that fails to load leaves no entries from an earlier one.
    serverInfo_.Clear();
    const bool result = serverInfo_.LoadModInfoFromJSONString(body, gameType_);
    if (!result)
        platform::Trace(QStringLiteral("mod list not loaded: not JSON (%1), nor a substituted text")
                            .arg(JsonErrorText(body.toUtf8())));
    const QString serverList = serverInfo_.FModinfo.GetServerLstUrl();
    if (result && serverList.isEmpty())
        platform::Trace(QStringLiteral("mod list names no server list (modData[0].srvlist)"));
    // The download starts whenever an address is present, even when the load reported failure.
    if (!serverList.isEmpty())
        DownLoadSrvList(serverList);
    return result;
}

void TListService::DownLoadSrvList(const QString& address) {
    if (address.isEmpty())
        return;
    // Each download gets its own time stamp and sign.
    downloadServerList_(ServerListUrl(address, ServiceTime(clock_.LocalNow())));
}

QThread* StartServerListDownload(const QUrl& url, QObject* receiver,
                                 ServerListCallbacks callbacks) {
    // Unlike Fetch, no user agent or no-cache option is set here.
    platform::HttpOptions options;
    options.idleTimeoutMs = kListRequestIdleMs;
    options.totalTimeoutMs = kListRequestTotalMs;
    return StartServerListDownloadWithOptions(url, receiver, std::move(callbacks), options);
}

QThread* StartServerListDownloadWithOptions(const QUrl& url, QObject* receiver,
                                            ServerListCallbacks callbacks,
                                            const platform::HttpOptions& options) {
    // The relay is made on the calling thread and emits from the worker; the queued connections
    // deliver its signals on the receiver's thread.
    auto* relay = new ServerListRelay;
    if (callbacks.started)
        QObject::connect(relay, &ServerListRelay::started, receiver, callbacks.started,
                         Qt::QueuedConnection);
    if (callbacks.finished)
        QObject::connect(relay, &ServerListRelay::finished, receiver, callbacks.finished,
                         Qt::QueuedConnection);
    if (callbacks.failed)
        QObject::connect(relay, &ServerListRelay::failed, receiver, callbacks.failed,
                         Qt::QueuedConnection);
    QThread* thread = QThread::create([relay, url, options] {
        Q_EMIT relay->started();
        // The HTTP client is made inside the worker, so it belongs to that thread.
        platform::QtHttpClient http;
        const platform::HttpResult reply = http.Get(url, options);
        if (reply.ok) {
            Q_EMIT relay->finished(reply.body);
        } else {
            platform::Trace(QStringLiteral("下载服务器列表信息失败: %1: %2")
                                .arg(TraceAddress(url.toString()), FailureCause(reply)));
            Q_EMIT relay->failed(platform::NetworkFailureText(reply));
        }
    });
    // Both the relay and the thread delete themselves once the thread finishes, so the returned
    // pointer must not be used after that.
    QObject::connect(thread, &QThread::finished, relay, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

}  // namespace ostra::catalogue

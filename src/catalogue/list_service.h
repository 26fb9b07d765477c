// Requests to the list service: the signed mod-list index with its retries, the mod lists, the
// unsigned backup addresses, and the signed server-list download on a worker thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>

#include "catalogue/server_info.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "state/status_line.h"

namespace ostra::catalogue {

// Seconds since 1970 of the local wall clock read as if it were UTC, minus eight hours.
QString ServiceTime(const QDateTime& localNow);
// The address's path and document name, without host, query and fragment, decoded ("%20" is a
// space) as the service sees it.
QString ServicePath(const QString& address);
// The signing key of the build configuration.
QString ListSignKey();

// Where and how often the index is asked.
inline constexpr qint64 kIndexRetrySpacingMs = 10000;
inline constexpr qint64 kIndexGiveUpMs = 360000;
inline constexpr int kIndexMaxAttempts = 4;
// A list request is small: a service that sends nothing for this long is not going to.
inline constexpr int kListRequestIdleMs = 10000;
inline constexpr int kListRequestTotalMs = 20000;
inline constexpr char kCatalogueUserAgent[] =
    "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

class TListService {
  public:
    // `downloadServerList` receives the signed server-list URL; it runs the transfer off the
    // main thread and brings the body back (see ServerListDownload).
    TListService(platform::IHttpClient& http, platform::IClock& clock, TServerInfo& serverInfo,
                 QString& gameType, state::PrintFn print,
                 std::function<void(const QUrl&)> downloadServerList);

    bool RequestMainModList(const QString& address);
    int RequestModListIndex(const QString& url);
    int RequestModList(const QString& url);
    bool RequestBackupModList(const QString& address);
    bool CheckModListResult();
    bool LoadModList(const QString& body);
    void DownLoadSrvList(const QString& address);

    // The signed forms, for the service side and for tests.
    QString MainIndexUrl(const QString& address, const QString& time) const;
    QString ModListUrl(const QString& entry, const QString& time) const;
    QUrl ServerListUrl(const QString& address, const QString& time) const;

    // Why the last request that failed did, in the player's words (empty: none failed yet).
    const QString& LastFailureText() const { return lastFailure_; }

  private:
    platform::HttpResult Fetch(const QString& url);

    platform::IHttpClient& http_;
    platform::IClock& clock_;
    TServerInfo& serverInfo_;
    QString& gameType_;
    state::PrintFn print_;
    std::function<void(const QUrl&)> downloadServerList_;
    QString lastFailure_;
};

// What a server-list transfer reports; each runs on the receiver's thread.
struct ServerListCallbacks {
    std::function<void()> started;
    std::function<void(const QByteArray& body)> finished;
    // `reason` is the player's text (NetworkFailureText); the technical one goes to the trace.
    std::function<void(const QString& reason)> failed;
};

// Runs one server-list transfer on a worker thread of its own, nothing waiting for it. The
// callbacks are queued to `receiver`'s thread, so the catalogue and the view are only touched
// there; when the receiver is gone by then, they are dropped. The thread deletes itself when it
// ends; interrupting it (QThread::requestInterruption) abandons the transfer.
QThread* StartServerListDownload(const QUrl& url, QObject* receiver, ServerListCallbacks callbacks);
// The same within other bounds than the launcher's (tests shorten the time-outs).
QThread* StartServerListDownloadWithOptions(const QUrl& url, QObject* receiver,
                                            ServerListCallbacks callbacks,
                                            const platform::HttpOptions& options);

// Carries the worker's reports across threads.
class ServerListRelay : public QObject {
    Q_OBJECT
  Q_SIGNALS:
    void started();
    void finished(const QByteArray& body);
    void failed(const QString& reason);
};

}  // namespace ostra::catalogue

/*
 * Runs one GET or form POST to completion on the calling thread and packs the outcome into an
 * HttpResult. Get and PostForm refuse any address that is not http or https with a host, then
 * build the request through PrepareRequest and pass the reply to Run. Run spins a local event loop
 * until the reply finishes, while an overall timer, a body-size check on each readyRead and a 50
 * ms interruption poll can each abort it. Each of these aborts sets its own flag, and the flags
 * decide the reported failure before Qt's own error is consulted.
 */
#include "platform/http_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include "platform/http_request.h"
#include "platform/termination.h"
#include "platform/wait_loop.h"

namespace ostra::platform {
namespace {

QNetworkRequest MakeRequest(const QUrl& url, const HttpOptions& options) {
    QNetworkRequest request(url);
    PrepareRequest(request, options.userAgent, options.noCache, options.idleTimeoutMs);
    return request;
}

// The manager must outlive the reply, so the caller keeps it on its stack until Run returns and
// the reply is deleted.
HttpResult Run(QNetworkAccessManager& manager, QNetworkReply* reply, const HttpOptions& options) {
    HttpResult result;
    QEventLoop loop;
    QTimer overall;
    overall.setSingleShot(true);
    bool tooLong = false, tooBig = false;
    QObject::connect(&overall, &QTimer::timeout, reply, [&] {
        tooLong = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        result.body += reply->readAll();
        // With the default 16 MiB limit, a read that takes the body to 16 MiB plus one byte aborts
        // the reply, and the kept body is cleared later.
        if (result.body.size() > options.maxBodyBytes) {
            tooBig = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    overall.start(options.totalTimeoutMs);
    // A worker asked to stop (the launcher is ending) gives up its transfer at once.
    QTimer interruption;
    bool interrupted = false;
    QObject::connect(&interruption, &QTimer::timeout, reply, [&] {
        if (QThread::currentThread()->isInterruptionRequested()) {
            interrupted = true;
            reply->abort();
        }
    });
    // The thread's interruption flag is only polled, so a stop request takes effect within about
    // 50 ms.
    interruption.start(50);
    if (!reply->isFinished())
        RunWaitLoop(loop);
    // The wait ended before the reply did: the launcher is ending, the request is abandoned.
    if (!reply->isFinished()) {
        interrupted = true;
        reply->abort();
    }
    // Bytes that arrived after the last readyRead are still unread when the loop ends.
    if (reply->isOpen())
        result.body += reply->readAll();
    // The status is 0 when no HTTP answer arrived.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The flags are checked before reply->error() because every abort above leaves Qt's
    // operation-canceled error, which NetworkFailureOf would report as a time-out.
    if (interrupted) {
        result.error = QStringLiteral("interrupted");
        result.failure = NetworkFailure::Interrupted;
    } else if (tooLong) {
        result.error =
            QStringLiteral("no complete reply within %1 s").arg(options.totalTimeoutMs / 1000);
        result.failure = NetworkFailure::TimedOut;
    } else if (tooBig) {
        result.error = QStringLiteral("reply larger than %1 bytes").arg(options.maxBodyBytes);
        result.failure = NetworkFailure::TooLarge;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        result.failure = NetworkFailureOf(int(reply->error()), result.status);
    }
    // ok is true exactly when none of the branches above set an error.
    result.ok = result.error.isEmpty();
    if (tooBig)
        result.body.clear();
    delete reply;
    Q_UNUSED(manager);
    return result;
}

HttpResult Refused(const QString& why) {
    HttpResult result;
    result.error = why;
    result.failure = NetworkFailure::Refusal;
    return result;
}

}  // namespace

QString RefusedAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return QStringLiteral("not an http or https address: %1")
            .arg(url.toString(QUrl::RemoveUserInfo));
    return QString();
}

HttpResult QtHttpClient::Get(const QUrl& url, const HttpOptions& options) {
    // A refused address returns before any network manager is created.
    if (const QString why = RefusedAddress(url); !why.isEmpty())
        return Refused(why);
    QNetworkAccessManager manager;
    return Run(manager, manager.get(MakeRequest(url, options)), options);
}

HttpResult QtHttpClient::PostForm(const QUrl& url, const QByteArray& body,
                                  const HttpOptions& options) {
    if (const QString why = RefusedAddress(url); !why.isEmpty())
        return Refused(why);
    QNetworkAccessManager manager;
    QNetworkRequest request = MakeRequest(url, options);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return Run(manager, manager.post(request, body), options);
}

}  // namespace ostra::platform

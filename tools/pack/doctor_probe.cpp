/*
 * Blocking network probes for doctor, built on Qt's asynchronous networking. Each HTTP function
 * makes its own QNetworkAccessManager and a request through Request. Finish then runs a local
 * event loop until the reply ends or an idle timer aborts it, passing each body piece to a
 * per-call callback that can stop the transfer by returning false. CauseOf turns the finished
 * reply into the cause stored in each result. ProbeGameServer instead uses a QTcpSocket's blocking
 * waits to take the server's challenge frame and write one answer frame.
 */
#include "pack/doctor_probe.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "catalogue/list_service.h"
#include "link/frame_buffer.h"
#include "link/handshake.h"
#include "platform/http_request.h"
#include "platform/sha256.h"

namespace ostra::pack {
namespace {

// Every probe sends the catalogue's user agent and carries limits.timeoutMs into the request.
QNetworkRequest Request(const QUrl& url, const ProbeLimits& limits) {
    QNetworkRequest request(url);
    platform::PrepareRequest(request, catalogue::kCatalogueUserAgent, true, limits.timeoutMs);
    return request;
}

// Why a finished reply failed, in the words an operator needs: the place and the reason.
QString CauseOf(QNetworkReply* reply, const QUrl& url, bool timedOut, int timeoutMs) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut)
        return QStringLiteral("%1 did not answer within %2 s")
            .arg(HostPort(url))
            .arg(timeoutMs / 1000);
    if (status != 0 && (status < 200 || status >= 300))
        return QStringLiteral("HTTP %1 from %2").arg(status).arg(HostPort(url));
    if (reply->error() != QNetworkReply::NoError)
        return QStringLiteral("cannot reach %1 (%2)").arg(HostPort(url), reply->errorString());
    return {};
}

// Runs `reply` to its end or the time-out; `onData` sees each piece of the body.
template <class OnData>
QString Finish(QNetworkReply* reply, const QUrl& url, const ProbeLimits& limits, OnData onData) {
    // The idle timer restarts on every piece of data, so timeoutMs bounds each gap rather than the
    // whole transfer. The lambdas capture locals by reference, which holds because the loop runs
    // inside this call. When onData returns false the reply is aborted, which leaves an error for
    // CauseOf.
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&idle, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        idle.start(limits.timeoutMs);
        if (!onData(reply->readAll()))
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(limits.timeoutMs);
    // A reply that has already finished will not emit finished again, so the loop is entered only
    // while it is still running.
    if (!reply->isFinished())
        loop.exec();
    return CauseOf(reply, url, timedOut, limits.timeoutMs);
}

}  // namespace

QString HostPort(const QUrl& url) {
    const int port = url.port(url.scheme() == u"https" ? 443 : 80);
    return QStringLiteral("%1:%2").arg(url.host()).arg(port);
}

// Collects the body up to 16 MiB (16,777,216 bytes); the piece that crosses that bound aborts the
// reply. status stays 0 when no HTTP answer came.
FetchResult FetchText(const QUrl& url, const ProbeLimits& limits) {
    QNetworkAccessManager manager;
    FetchResult result;
    std::unique_ptr<QNetworkReply> reply(manager.get(Request(url, limits)));
    result.cause = Finish(reply.get(), url, limits, [&](const QByteArray& bytes) {
        result.body += bytes;
        return result.body.size() <= 16 * 1024 * 1024;
    });
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.ok = result.cause.isEmpty();
    return result;
}

// Caps the body at 1 MiB. An error status that carries a body counts as an answer: HTTP 400 with a
// JSON envelope gives ok true, while cause still reads "HTTP 400 from ...".
FetchResult PostForm(const QUrl& url, const QByteArray& body, const ProbeLimits& limits) {
    QNetworkAccessManager manager;
    QNetworkRequest request = Request(url, limits);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded"));
    FetchResult result;
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    result.cause = Finish(reply.get(), url, limits, [&](const QByteArray& bytes) {
        result.body += bytes;
        return result.body.size() <= 1024 * 1024;
    });
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any status with a body is an answer; the caller judges the body.
    result.ok = result.cause.isEmpty() || (result.status != 0 && !result.body.isEmpty());
    return result;
}

// Asks for byte 0 only. A 206 answer gives the total from Content-Range. A 200 answer means the
// range was ignored, so its Content-Length is taken from the headers and the reply is aborted
// before the body arrives. In that case whole overrides the cause the abort produces, and a
// missing length leaves size at -1.
SizeProbe ProbeSize(const QUrl& url, const ProbeLimits& limits) {
    QNetworkAccessManager manager;
    QNetworkRequest request = Request(url, limits);
    request.setRawHeader("Range", "bytes=0-0");
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    SizeProbe probe;
    bool whole = false;
    // A server that ignores ranges answers the whole file: its length is all we need.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            whole = true;
            probe.size = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (!reply->header(QNetworkRequest::ContentLengthHeader).isValid())
                probe.size = -1;
            reply->abort();
        }
    });
    const QString cause = Finish(reply.get(), url, limits, [](const QByteArray&) { return true; });
    if (whole) {
        probe.ok = true;
        return probe;
    }
    probe.cause = cause;
    if (!cause.isEmpty())
        return probe;
    // "bytes 0-0/12345"
    const QByteArray range = reply->rawHeader("Content-Range");
    const qsizetype slash = range.lastIndexOf('/');
    bool number = false;
    const qint64 total = slash >= 0 ? range.mid(slash + 1).toLongLong(&number) : -1;
    probe.size = number ? total : -1;
    probe.ok = true;
    return probe;
}

// Feeds each piece to SHA-256 and MD5 without keeping the body. With maxBytes 100 and 150 bytes
// arriving, the piece that passes 100 aborts the reply and the cause becomes the signed-bytes
// message; the digests then cover only the bytes that came.
DigestProbe FetchDigest(const QUrl& url, qint64 maxBytes, const ProbeLimits& limits) {
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(Request(url, limits)));
    platform::Sha256 sha;
    QCryptographicHash md5(QCryptographicHash::Md5);
    DigestProbe probe;
    bool tooBig = false;
    probe.cause = Finish(reply.get(), url, limits, [&](const QByteArray& bytes) {
        probe.size += bytes.size();
        sha.Add(bytes);
        md5.addData(bytes);
        tooBig = probe.size > maxBytes;
        return !tooBig;
    });
    if (tooBig)
        probe.cause = QStringLiteral("more than the %1 bytes signed").arg(maxBytes);
    probe.ok = probe.cause.isEmpty();
    probe.sha256 = sha.HexResult();
    probe.md5 = QString::fromLatin1(md5.result().toHex().toUpper());
    return probe;
}

// Connects within the time-out, reads until the buffer ends with '!', answers the challenge with
// one client frame of code 0, then disconnects without reading a reply.
GameServerProbe ProbeGameServer(const QString& host, int port, const ProbeLimits& limits) {
    GameServerProbe probe;
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(limits.timeoutMs)) {
        probe.cause =
            QStringLiteral("cannot connect to %1:%2 (%3)")
                .arg(host)
                .arg(port)
                .arg(socket.error() == QAbstractSocket::SocketTimeoutError
                         ? QStringLiteral("no answer within %1 s").arg(limits.timeoutMs / 1000)
                         : socket.errorString());
        return probe;
    }
    // The server speaks first: one frame "#...!" holding its challenge.
    QByteArray read;
    // Each wait allows timeoutMs. Reading stops at 64 KiB even without the end mark, and
    // ChallengeOfRead then judges whatever bytes arrived.
    while (!read.endsWith('!') && read.size() < 64 * 1024) {
        if (!socket.waitForReadyRead(limits.timeoutMs)) {
            probe.cause = read.isEmpty()
                              ? QStringLiteral(
                                    "%1:%2 accepted the connection but sent no "
                                    "handshake challenge within %3 s")
                                    .arg(host)
                                    .arg(port)
                                    .arg(limits.timeoutMs / 1000)
                              : QStringLiteral("%1:%2 sent an incomplete challenge frame")
                                    .arg(host)
                                    .arg(port);
            return probe;
        }
        read += socket.readAll();
    }
    const auto answer = link::HandshakeAnswer(link::ChallengeOfRead(read));
    // An empty answer means the challenge could not be answered with this launcher's keys.
    if (!answer) {
        probe.cause = QStringLiteral("%1:%2 sent a challenge this launcher's keys do not open")
                          .arg(host)
                          .arg(port);
        return probe;
    }
    std::uint8_t code = 0;
    socket.write(link::TakeClientFrame(code, *answer));
    socket.waitForBytesWritten(limits.timeoutMs);
    socket.disconnectFromHost();
    probe.ok = true;
    return probe;
}

}  // namespace ostra::pack

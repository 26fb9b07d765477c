// HTTP for the whole program, on QNetworkAccessManager. Requests are synchronous for the caller:
// the calling thread runs a local event loop until the reply is complete, so the main thread's
// windows keep painting. Every request has an idle time-out, an overall time-out and a bound on
// the body it will keep.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "platform/network_failure.h"

namespace ostra::platform {

struct HttpOptions {
    QByteArray userAgent;  // empty: Qt's default
    bool noCache = false;  // ask caches along the way not to answer for the server
    // No byte for this long ends the transfer: a server that stalls cannot hold the launcher.
    int idleTimeoutMs = 30000;
    // A server that trickles bytes is cut off here.
    int totalTimeoutMs = 120000;
    qint64 maxBodyBytes = 16 * 1024 * 1024;
};

struct HttpResult {
    bool ok = false;  // the transfer completed with a success status
    int status = 0;   // HTTP status, 0 when none arrived
    QByteArray body;
    QString error;  // why ok is false (the network library's words: for the trace)
    NetworkFailure failure = NetworkFailure::None;  // the same, for the player (NetworkFailureText)
};

class IHttpClient {
  public:
    virtual ~IHttpClient() = default;
    virtual HttpResult Get(const QUrl& url, const HttpOptions& options) = 0;
    // A form post (application/x-www-form-urlencoded); the body is already encoded.
    virtual HttpResult PostForm(const QUrl& url, const QByteArray& body,
                                const HttpOptions& options) = 0;
};

// Usable from any thread: each request makes its own network manager, as each request of the
// launcher makes its own client.
class QtHttpClient : public IHttpClient {
  public:
    HttpResult Get(const QUrl& url, const HttpOptions& options) override;
    HttpResult PostForm(const QUrl& url, const QByteArray& body,
                        const HttpOptions& options) override;
};

// Every request of the launcher takes only web addresses: an address from a catalogue, a page or
// a list must never read a local file (file:), carry its own answer (data:) or reach another
// protocol. Empty for an http or https address with a host, else the reason to refuse it.
QString RefusedAddress(const QUrl& url);

// Redirects followed at most.
inline constexpr int kMaxRedirects = 5;

}  // namespace ostra::platform

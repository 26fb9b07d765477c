// What doctor asks of the network, each answer with a cause a person can act on: the host and
// port that could not be reached, the HTTP status, or the time waited. Nothing is changed
// anywhere; packages are at most read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace ostra::pack {

struct ProbeLimits {
    int timeoutMs = 10000;  // per request or connection step; a deep fetch gets it per idle gap
};

// "127.0.0.1:8080" of an address, for the causes.
QString HostPort(const QUrl& url);

struct FetchResult {
    bool ok = false;
    int status = 0;
    QByteArray body;
    QString cause;  // why not ok: "cannot reach 127.0.0.1:1 (Connection refused)", "HTTP 404"
};
FetchResult FetchText(const QUrl& url, const ProbeLimits& limits);
// A form post, as the account requests are made.
FetchResult PostForm(const QUrl& url, const QByteArray& body, const ProbeLimits& limits);

struct SizeProbe {
    bool ok = false;
    qint64 size = -1;  // -1: the server did not say
    QString cause;
};
// The size of the file behind `url` without taking it: a one-byte range (or the length of a
// whole answer, which is then not read).
SizeProbe ProbeSize(const QUrl& url, const ProbeLimits& limits);

struct DigestProbe {
    bool ok = false;
    qint64 size = 0;
    QString sha256;  // lower-case hex
    QString md5;     // upper-case hex, the form the launcher compares
    QString cause;
};
// Fetches the whole file, hashing it as it arrives; stops past `maxBytes`.
DigestProbe FetchDigest(const QUrl& url, qint64 maxBytes, const ProbeLimits& limits);

struct GameServerProbe {
    bool ok = false;
    QString cause;
};
// Connects as the launcher does, takes the server's handshake challenge and answers it.
GameServerProbe ProbeGameServer(const QString& host, int port, const ProbeLimits& limits);

}  // namespace ostra::pack

// Downloads a file straight to disk: packages of the game client, the launcher and the operator's
// files are far too big to hold in memory. A partial file can be continued with a range request,
// and a transfer that breaks off after its body started is told apart from one that never got a
// usable answer, because the caller retries the first and gives up on the second.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

#include "platform/network_failure.h"

namespace ostra::platform {

// No byte for this long ends a transfer. A slow line still delivers something every few
// seconds; a server that has stopped sending is given up on instead of holding the launcher.
inline constexpr int kDownloadIdleTimeoutMs = 60000;

struct DownloadOptions {
    QByteArray userAgent;  // empty: Qt's default
    bool noCache = true;
    // Continue the file: ask for the bytes from its present size on and append them. Without it
    // the file is written from the start.
    bool resume = false;
    // With resume from a non-empty file: the ETag or Last-Modified of the answer that began the
    // file, sent as If-Range, so a document changed on the server since comes whole and the file
    // starts over instead of growing into a mix of two documents. Empty: the range is not
    // validated (a pass that follows another in the same minute).
    QByteArray ifRange;
    // Hash the file's whole content (the part already on disk included) with SHA-256 as it is
    // written; the digest comes back in the result of a complete transfer.
    bool sha256 = false;
    // No byte for this long ends the transfer (as Interrupted, so a later pass may resume).
    // There is no limit on the whole transfer: a big package on a slow line takes what it
    // takes, and closing the launcher ends it.
    int idleTimeoutMs = kDownloadIdleTimeoutMs;
    // The whole document's size when it is known beforehand (the operator signed it), else -1.
    // Together with the answer's Content-Length it bounds the transfer: a byte beyond either is
    // never written, and the transfer is refused (Failed, with tooLong set).
    qint64 knownSize = -1;
    // Asked every few dozen milliseconds besides the thread's interruption and the launcher's
    // termination request: set, the transfer ends at once (as Interrupted).
    const std::atomic<bool>* stop = nullptr;
};

// Told on the caller's thread, as the body arrives.
struct DownloadEvents {
    // The body begins: its length (the remaining part when resuming), -1 when not announced.
    std::function<void(qint64 contentLength)> begin;
    std::function<void(qint64 block)> data;
    // The whole body is in the file.
    std::function<void()> end;
};

enum class DownloadOutcome {
    Complete,     // the whole document is in the file
    Interrupted,  // a success answer came, but its body broke off: a resume can go on
    Failed,       // no usable answer (refused, error status, bad address) or the file failed
};

struct DownloadResult {
    DownloadOutcome outcome = DownloadOutcome::Failed;
    int status = 0;      // HTTP status of the last answer, 0 when none arrived
    qint64 written = 0;  // bytes written by this call
    QString error;       // why the outcome is not Complete
    NetworkFailure failure = NetworkFailure::None;  // the same, for the player
    // The final answer's validators, for a later If-Range: "ETag" when it is strong, else
    // "Last-Modified"; empty when the server gave neither.
    QByteArray validator;
    bool restarted = false;  // the server sent the whole document: the file started over
    QByteArray sha256;       // with options.sha256 and a complete file: its 32-byte digest
    // More came than the known size or the announced length: what is on disk is not to be
    // resumed, the caller throws it away.
    bool tooLong = false;
    bool complete() const { return outcome == DownloadOutcome::Complete; }
};

// GET `url` into `path`: http and https only, redirects followed at most kMaxRedirects times,
// the body written as it arrives. The file is created when missing and never written through a
// link at its place (see OpenOwnFile); an error answer's body never reaches it, and a file this
// call created is removed again when no answer brought a byte into it. A server that ignores the
// range and sends the whole document makes the file start over, and so does an answer to an
// If-Range that no longer holds. Gives up at once when the calling thread is asked to stop,
// options.stop is set or the launcher is asked to end; on the main thread the wait lets the windows
// paint and the close button through.
DownloadResult DownloadToFile(const QUrl& url, const QString& path, const DownloadOptions& options,
                              const DownloadEvents& events = {});

}  // namespace ostra::platform

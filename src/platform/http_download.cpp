#include "platform/http_download.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <optional>

#include <sys/stat.h>

#include "platform/http_client.h"
#include "platform/http_request.h"
#include "platform/own_file.h"
#include "platform/sha256.h"
#include "platform/termination.h"
#include "platform/wait_loop.h"

namespace ostra::platform {
namespace {

// What the reply holds before it is written out; keeps memory flat however fast the server is.
constexpr qint64 kReadBuffer = 1 << 20;

struct ContentRange {
    qint64 first = -1;  // -1 for "bytes */TOTAL"
    qint64 total = -1;  // -1 for "/*"
};

std::optional<ContentRange> ParseContentRange(const QByteArray& header) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*bytes\s+(?:(\d+)-(\d+)|\*)/(\d+|\*)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(header));
    if (!m.hasMatch())
        return std::nullopt;
    ContentRange range;
    if (m.capturedLength(1) > 0)
        range.first = m.captured(1).toLongLong();
    if (m.captured(3) != u"*")
        range.total = m.captured(3).toLongLong();
    return range;
}

// Qt keeps the headers of the last redirect and joins the final answer's to them ("145, 5000"):
// the final answer's value is the last one.
QByteArray FinalHeader(const QNetworkReply* reply, const QByteArray& name) {
    const QByteArray value = reply->rawHeader(name);
    const qsizetype comma = value.lastIndexOf(',');
    return (comma < 0 ? value : value.mid(comma + 1)).trimmed();
}

QNetworkRequest MakeRequest(const QUrl& url, const DownloadOptions& options, qint64 offset) {
    QNetworkRequest request(url);
    PrepareRequest(request, options.userAgent, options.noCache, options.idleTimeoutMs);
    // Bytes on disk must be the bytes of the document: a transparently inflated body would make
    // the partial file's size mean nothing to a range request.
    request.setRawHeader("Accept-Encoding", "identity");
    if (options.resume) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
        if (offset > 0 && !options.ifRange.isEmpty())
            request.setRawHeader("If-Range", options.ifRange);
    }
    return request;
}

// An HTTP date (IMF-fixdate) is always 29 characters and holds a comma of its own, so the
// last-answer rule of FinalHeader cannot split it: the last date is the last 29 characters.
QByteArray FinalDate(const QNetworkReply* reply, const QByteArray& name) {
    const QByteArray value = reply->rawHeader(name).trimmed();
    return value.size() > 29 ? value.right(29) : value;
}

// A weak ETag ("W/...") cannot validate a range; the date can, to the second.
QByteArray Validator(const QNetworkReply* reply) {
    const QByteArray etag = FinalHeader(reply, "ETag");
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return FinalDate(reply, "Last-Modified");
}

DownloadResult Failed(const QString& error, int status = 0) {
    DownloadResult result;
    result.error = error;
    result.status = status;
    return result;
}

// One transfer: decides on the first answer whether and where its body goes, then streams it.
class Transfer {
  public:
    // `file` is open on `path` (opened by descriptor, so it does not know its own name).
    Transfer(QFile& file, const QString& path, QNetworkReply* reply, const DownloadOptions& options,
             const DownloadEvents& events, qint64 offset)
        : file_(file),
          path_(path),
          reply_(reply),
          options_(options),
          events_(events),
          offset_(offset) {
        if (options.sha256)
            hash_.emplace();
    }

    DownloadResult Run();

  private:
    enum class State { Waiting, Writing, Refused };
    void Decide();
    void Drain();
    // Feeds the part of the document already on disk into the digest.
    bool HashPrefix() {
        QFile again(path_);
        hash_->Reset();
        qint64 left = offset_;
        if (again.open(QIODevice::ReadOnly)) {
            QByteArray block(1 << 20, Qt::Uninitialized);
            while (left > 0) {
                const qint64 n = again.read(block.data(), std::min<qint64>(left, block.size()));
                if (n <= 0)
                    break;
                hash_->Add(block.left(n));
                left -= n;
            }
        }
        if (left == 0)
            return true;
        state_ = State::Refused;
        Stop(QStringLiteral("cannot read back %1").arg(path_));
        return false;
    }
    void Stop(const QString& error) {
        if (error_.isEmpty())
            error_ = error;
        // A reply that has failed already is ending by itself.
        if (!reply_->isFinished() && reply_->error() == QNetworkReply::NoError)
            reply_->abort();
    }

    QFile& file_;
    QString path_;
    QNetworkReply* reply_;
    const DownloadOptions& options_;
    const DownloadEvents& events_;
    qint64 offset_;
    State state_ = State::Waiting;
    qint64 expected_ = -1;  // body length announced, -1 when not
    qint64 written_ = 0;
    qint64 discarded_ = 0;
    bool alreadyWhole_ = false;
    bool restarted_ = false;
    std::optional<Sha256Pipe> hash_;
    QString error_;
    qint64 limit_ = -1;  // the most this answer may bring, -1 when nothing bounds it
    bool tooLong_ = false;
};

void Transfer::Decide() {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto range = ParseContentRange(FinalHeader(reply_, "Content-Range"));
    if (status == 206) {
        if (!options_.resume || !range || range->first != offset_) {
            state_ = State::Refused;
            Stop(QStringLiteral("the server sent another part of the file than asked for"));
            return;
        }
        // The bytes on disk are the start of the document: the digest begins with them.
        if (hash_ && !HashPrefix())
            return;
    } else if (status == 416 && options_.resume && range && range->first < 0 &&
               range->total == offset_) {
        // Asked for the bytes after the end: the file was whole already.
        if (hash_ && !HashPrefix())
            return;
        alreadyWhole_ = true;
        state_ = State::Refused;
        return;
    } else if (status < 200 || status > 299) {
        // The reply fails by itself; aborting it as well only makes Qt report the failure twice.
        state_ = State::Refused;
        error_ = QStringLiteral("HTTP status %1").arg(status);
        return;
    } else if (offset_ > 0) {
        // The server ignores ranges and sends the whole document: start the file over.
        if (!file_.resize(0) || !file_.seek(0)) {
            state_ = State::Refused;
            Stop(QStringLiteral("cannot rewrite %1: %2").arg(path_, file_.errorString()));
            return;
        }
        offset_ = 0;
        restarted_ = true;
    }
    bool known = false;
    expected_ = FinalHeader(reply_, "Content-Length").toLongLong(&known);
    if (!known || expected_ < 0)
        expected_ = -1;
    // What the rest of the document may still bring: the known size less what is on disk,
    // and never more than the answer announced.
    limit_ = options_.knownSize >= 0 ? options_.knownSize - offset_ : -1;
    if (expected_ >= 0 && limit_ >= 0 && expected_ > limit_) {
        tooLong_ = true;
        state_ = State::Refused;
        Stop(QStringLiteral("the answer announces %1 bytes, %2 are expected")
                 .arg(expected_ + offset_)
                 .arg(options_.knownSize));
        return;
    }
    if (expected_ >= 0)
        limit_ = expected_;
    state_ = State::Writing;
    if (events_.begin)
        events_.begin(expected_);
}

void Transfer::Drain() {
    if (!reply_->isOpen())
        return;
    if (state_ == State::Waiting)
        Decide();
    if (state_ != State::Writing) {
        // An answer we do not keep; an error page that never ends is cut off.
        if (reply_->isOpen())
            discarded_ += reply_->readAll().size();
        if (discarded_ > kReadBuffer)
            Stop(error_);
        return;
    }
    const QByteArray block = reply_->readAll();
    if (block.isEmpty())
        return;
    if (limit_ >= 0 && written_ + block.size() > limit_) {
        // A host that sends more than the document's size is not read any further: nothing
        // of the excess reaches the disk.
        tooLong_ = true;
        state_ = State::Refused;
        Stop(QStringLiteral("more than the %1 bytes expected arrived").arg(limit_ + offset_));
        return;
    }
    if (file_.write(block) != block.size()) {
        Stop(QStringLiteral("cannot write %1: %2").arg(path_, file_.errorString()));
        state_ = State::Refused;
        return;
    }
    written_ += block.size();
    if (hash_)
        hash_->Add(block);
    if (events_.data)
        events_.data(block.size());
}

DownloadResult Transfer::Run() {
    reply_->setReadBufferSize(kReadBuffer);
    QEventLoop loop;
    QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { Drain(); });
    QObject::connect(reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Idle, not total: every byte that arrives gives the transfer another full period.
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, reply_, [this] {
        Stop(QStringLiteral("no byte for %1 ms").arg(options_.idleTimeoutMs));
    });
    QObject::connect(reply_, &QNetworkReply::downloadProgress, &idle,
                     [&idle, this] { idle.start(options_.idleTimeoutMs); });
    QObject::connect(reply_, &QNetworkReply::readyRead, &idle,
                     [&idle, this] { idle.start(options_.idleTimeoutMs); });
    idle.start(options_.idleTimeoutMs);
    // A worker asked to stop, or the launcher ending, gives up the transfer at once.
    const auto stopAsked = [this] {
        return QThread::currentThread()->isInterruptionRequested() || TerminationRequested() ||
               (options_.stop && options_.stop->load());
    };
    QTimer interruption;
    QObject::connect(&interruption, &QTimer::timeout, reply_, [this, stopAsked] {
        if (stopAsked())
            Stop(QStringLiteral("interrupted"));
    });
    interruption.start(50);
    if (!reply_->isFinished() && !stopAsked())
        RunWaitLoop(loop);
    // The wait ends early when the launcher is asked to end.
    if (!reply_->isFinished())
        Stop(QStringLiteral("interrupted"));
    // An answer without a body, or one that ended before it was looked at, is decided here.
    if (state_ == State::Waiting &&
        reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        Decide();
    if (state_ == State::Writing)
        Drain();
    file_.flush();

    DownloadResult result;
    result.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.written = written_;
    result.restarted = restarted_;
    result.tooLong = tooLong_;
    if (result.status >= 200 && result.status <= 299)
        result.validator = Validator(reply_);
    if (alreadyWhole_) {
        result.outcome = DownloadOutcome::Complete;
        if (hash_)
            result.sha256 = hash_->Result();
        if (events_.begin)
            events_.begin(0);
        if (events_.end)
            events_.end();
        return result;
    }
    QString error = error_;
    if (error.isEmpty() && reply_->error() != QNetworkReply::NoError)
        error = reply_->errorString();
    if (error.isEmpty() && expected_ >= 0 && written_ != expected_)
        error = QStringLiteral("%1 of %2 bytes arrived").arg(written_).arg(expected_);
    if (error.isEmpty() && state_ != State::Writing)
        error = QStringLiteral("no answer");
    result.error = error;
    if (!error.isEmpty())
        result.failure = NetworkFailureOf(int(reply_->error()), result.status);
    if (error.isEmpty()) {
        result.outcome = DownloadOutcome::Complete;
        if (hash_)
            result.sha256 = hash_->Result();
        if (events_.end)
            events_.end();
    } else {
        result.outcome =
            state_ == State::Writing ? DownloadOutcome::Interrupted : DownloadOutcome::Failed;
    }
    return result;
}

}  // namespace

DownloadResult DownloadToFile(const QUrl& url, const QString& path, const DownloadOptions& options,
                              const DownloadEvents& events) {
    // Only the web: an address from a page or a catalogue must not read local files.
    if (const QString why = RefusedAddress(url); !why.isEmpty())
        return Failed(why);
    struct stat st {};
    const bool existed = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    QString error;
    const int fd = OpenOwnFile(path, !options.resume, &error);
    if (fd < 0)
        return Failed(error);
    QFile file;
    // Unbuffered: what arrived is on disk, and a resume continues from what is really there.
    if (!file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return Failed(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const qint64 offset = options.resume ? file.size() : 0;
    if (options.knownSize >= 0 && offset > options.knownSize) {
        DownloadResult result = Failed(QStringLiteral("%1 holds %2 bytes, %3 are expected")
                                           .arg(path)
                                           .arg(offset)
                                           .arg(options.knownSize));
        result.tooLong = true;
        return result;
    }
    if (!file.seek(offset))
        return Failed(QStringLiteral("cannot seek in %1: %2").arg(path, file.errorString()));

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(MakeRequest(url, options, offset));
    DownloadResult result = Transfer(file, path, reply, options, events, offset).Run();
    delete reply;
    // A file missing on the host leaves no empty file of that name behind.
    if (!existed && result.outcome == DownloadOutcome::Failed && file.size() == 0) {
        file.close();
        QFile::remove(path);
    }
    return result;
}

}  // namespace ostra::platform

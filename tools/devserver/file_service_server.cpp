/*
 * Serves the files below one folder over HTTP GET so that download tests can run against it.
 * Breaks set per path make an answer's body stop short at a fixed byte. Handle logs each request,
 * then confines the path to the folder. It sends an ETag and a Last-Modified, drops the ranges
 * when If-Range names neither, and answers 416 when a single range starts past the end. Otherwise
 * it streams the file through a content provider that stops at the first break after the range's
 * start. Breaks and logs are shared with the test's thread under mutex_.
 */
#include "devserver/file_service_server.h"

#include <httplib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace ostra::devserver {
namespace {

// Most bytes read and written per provider call, 64 KiB.
constexpr qint64 kBlock = 64 * 1024;

}  // namespace

// The folder is made absolute once, so the containment prefix that Handle checks never changes.
FileService::FileService(QString folder) : folder_(QDir(folder).absolutePath()) {}

void FileService::Register(httplib::Server& server) {
    // One catch-all pattern, so every GET path reaches Handle and the 404 is decided there.
    server.Get(R"(/.*)", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
}

void FileService::AddBreak(const QString& path, qint64 offset) {
    QMutexLocker lock(&mutex_);
    // Duplicate offsets are kept, but BreakAfter only looks for the smallest one past the start,
    // so a duplicate changes nothing.
    breaks_[path] << offset;
}

void FileService::ClearBreaks(const QString& path) {
    QMutexLocker lock(&mutex_);
    breaks_.remove(path);
}

QStringList FileService::IfRangeLog() const {
    QMutexLocker lock(&mutex_);
    return ifRangeLog_;
}

QStringList FileService::Log() const {
    QMutexLocker lock(&mutex_);
    return log_;
}

qint64 FileService::BreakAfter(const QString& path, qint64 start) const {
    QMutexLocker lock(&mutex_);
    qint64 found = -1;
    // Takes the smallest offset strictly greater than start. With breaks {100, 500}, start 0 gives
    // 100, start 100 gives 500, and start 600 gives -1.
    for (qint64 offset : breaks_.value(path)) {
        if (offset > start && (found < 0 || offset < found))
            found = offset;
    }
    return found;
}

void FileService::Handle(const httplib::Request& request, httplib::Response& response) {
    const QString path = QString::fromStdString(request.path);
    const QString range = QString::fromStdString(request.get_header_value("Range"));
    const std::string ifRange = request.get_header_value("If-Range");
    {
        QMutexLocker lock(&mutex_);
        // Logged before the file is looked up, so requests that end in 404 appear too.
        log_ << (range.isEmpty() ? path : path + u' ' + range);
        if (!ifRange.empty())
            ifRangeLog_ << path + u' ' + QString::fromStdString(ifRange);
    }
    if (onRequest)
        onRequest(path);

    // cleanPath folds "..", so with folder "/srv" the path "/../x" becomes "/x" and fails the
    // prefix test. The bare path "/" becomes "/srv", which lacks the trailing slash and is not
    // found either.
    const QString local = QDir::cleanPath(folder_ + u'/' + path);
    const QFileInfo info(local);
    if (!local.startsWith(folder_ + u'/') || !info.isFile()) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    const qint64 size = info.size();
    // A strong validator that changes with the content's size or time, as file servers make it.
    const QDateTime modified = info.lastModified().toUTC();
    // Size and modification time in milliseconds, both in hex: a 255-byte file gives "\"ff-…\"".
    const std::string etag = QStringLiteral("\"%1-%2\"")
                                 .arg(size, 0, 16)
                                 .arg(modified.toMSecsSinceEpoch(), 0, 16)
                                 .toStdString();
    // The C locale keeps the day and month names English whatever the system locale is.
    const std::string lastModified =
        QLocale::c()
            .toString(modified, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
            .toStdString();
    response.set_header("ETag", etag);
    response.set_header("Last-Modified", lastModified);
    // If-Range is compared as an exact string with either validator.
    if (!ifRange.empty() && ifRange != etag && ifRange != lastModified) {
        // The client's part is of another document: the range does not hold, the whole file
        // comes. The library applies the parsed ranges to whatever is answered, so they go.
        const_cast<httplib::Request&>(request).ranges.clear();
    }
    if (request.ranges.size() == 1 && request.ranges[0].first >= size) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    // The provider lambda is kept in the response and called after Handle returns; shared
    // ownership keeps the file open for it.
    auto file = std::make_shared<QFile>(local);
    if (!file->open(QIODevice::ReadOnly)) {
        response.status = 500;
        return;
    }
    // The library cuts the document to the asked range and calls us with file offsets.
    const qint64 start =
        request.ranges.size() == 1 ? std::max<qint64>(request.ranges[0].first, 0) : 0;
    const qint64 stop = BreakAfter(path, start);
    response.set_content_provider(
        size_t(size), "application/octet-stream",
        [file, stop](size_t offset, size_t length, httplib::DataSink& sink) {
            // With stop 100, a call at offset 0 sends 100 bytes. The next call, at offset 100,
            // gets n = 0 and returns false, so exactly 100 bytes arrive.
            qint64 n = std::min<qint64>(qint64(length), kBlock);
            if (stop >= 0)
                n = std::min(n, stop - qint64(offset));
            if (n <= 0)
                return false;  // breaks the connection off
            // The library gives each call an offset, so the file is positioned every time rather
            // than read on.
            if (!file->seek(qint64(offset)))
                return false;
            const QByteArray block = file->read(n);
            // An empty read ends the answer, as does a failed seek.
            if (block.isEmpty())
                return false;
            return sink.write(block.constData(), size_t(block.size()));
        });
}

}  // namespace ostra::devserver

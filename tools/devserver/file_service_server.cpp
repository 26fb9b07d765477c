#include "devserver/file_service_server.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace ostra::devserver {
namespace {

constexpr qint64 kBlock = 64 * 1024;

}  // namespace

FileService::FileService(QString folder) : folder_(QDir(folder).absolutePath()) {}

void FileService::Register(httplib::Server& server) {
    server.Get(R"(/.*)", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
}

void FileService::SetCut(const QString& path, qint64 bytes, int times) {
    QMutexLocker lock(&mutex_);
    cuts_[path] = Cut{bytes, times};
}

QStringList FileService::Log() const {
    QMutexLocker lock(&mutex_);
    return log_;
}

qint64 FileService::TakeCut(const QString& path) {
    QMutexLocker lock(&mutex_);
    auto it = cuts_.find(path);
    if (it == cuts_.end() || it->times == 0)
        return -1;
    if (it->times > 0)
        --it->times;
    return it->bytes;
}

void FileService::Handle(const httplib::Request& request, httplib::Response& response) {
    const QString path = QString::fromStdString(request.path);
    const QString range = QString::fromStdString(request.get_header_value("Range"));
    {
        QMutexLocker lock(&mutex_);
        log_ << (range.isEmpty() ? path : path + u' ' + range);
    }
    if (onRequest)
        onRequest(path);

    const QString local = QDir::cleanPath(folder_ + u'/' + path);
    const QFileInfo info(local);
    if (!local.startsWith(folder_ + u'/') || !info.isFile()) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    const qint64 size = info.size();
    if (request.ranges.size() == 1 && request.ranges[0].first >= size) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    auto file = std::make_shared<QFile>(local);
    if (!file->open(QIODevice::ReadOnly)) {
        response.status = 500;
        return;
    }
    // The library cuts the document to the asked range and calls us with its offset.
    const qint64 cut = TakeCut(path);
    auto sent = std::make_shared<qint64>(0);
    response.set_content_provider(
        size_t(size), "application/octet-stream",
        [file, cut, sent](size_t offset, size_t length, httplib::DataSink& sink) {
            qint64 n = std::min<qint64>(qint64(length), kBlock);
            if (cut >= 0)
                n = std::min(n, cut - *sent);
            if (n <= 0)
                return false;  // breaks the connection off
            if (!file->seek(qint64(offset)))
                return false;
            const QByteArray block = file->read(n);
            if (block.isEmpty())
                return false;
            *sent += block.size();
            return sink.write(block.constData(), size_t(block.size()));
        });
}

}  // namespace ostra::devserver

/*
 * Replaces a file's contents through a temporary file in the same folder, which is written, synced
 * and then renamed over the target. ProcessUmask gives a new file its default permission bits, and
 * WriteAll pushes the bytes through partial writes. Once the temporary file exists, every failure
 * removes it, and each error text follows the one pattern built by `fail`.
 */
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostra::platform {
namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write cut short by a signal is retried. A write of zero bytes is reported as ENOSPC so
        // the caller still gets a reason.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

}  // namespace

mode_t ProcessUmask() {
    // Read once: the launcher never changes it, and umask() itself would change it for a moment
    // for every thread.
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                // The line reads like "Umask:\t0022". The text after the six-character key is
                // parsed as octal, so that example gives 022.
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        // When the file cannot be read or has no Umask line, 022 is assumed.
        return mode_t(022);
    }();
    return mask;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, int mode) {
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, reason);
        return false;
    };
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    // lstat does not follow a link. A link at the path is therefore not a regular file, and the
    // replacement gets new-file bits rather than those of the link's target.
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(QStringLiteral("a folder is in the way"));
    if (mode < 0)
        mode =
            exists && S_ISREG(old.st_mode) ? int(old.st_mode & 07777) : int(0666 & ~ProcessUmask());
    // Keeping the temporary file in the target's folder keeps the rename on one file system.
    // mkostemp fills in the six X's.
    QByteArray temp = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.ostra-part-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(Reason(errno));
    const auto abandon = [&](int reason) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(Reason(reason));
    };
    // mkostemp creates the file 0600, so fchmod sets the wanted bits. fsync puts the bytes on disk
    // before the rename can expose them. errno is read as the argument before `abandon` closes and
    // unlinks, which could change it.
    if (::fchmod(fd, mode_t(mode)) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        // close can report a deferred write error, so it counts as a failure. errno is saved
        // before unlink can overwrite it.
        const int reason = errno;
        ::unlink(temp.constData());
        return fail(Reason(reason));
    }
    // rename() replaces whatever has the name, a link included, and never writes through it.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int reason = errno;
        ::unlink(temp.constData());
        return fail(Reason(reason));
    }
    return true;
}

}  // namespace ostra::platform

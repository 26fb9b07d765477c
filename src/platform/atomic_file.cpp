#include "platform/atomic_file.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace ostra::platform {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         FileAccess access) {
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, reason);
        return false;
    };
    QSaveFile file(path);
    // Unbuffered: QSaveFile takes note of a write that fails inside write() only. With a buffer,
    // the bytes are written while commit() flushes it, a failure there goes unnoticed, and the
    // cut-off file replaces the old one (the disk-full case).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    // Set on the temporary file, so the file is never readable by others, not even for a moment.
    if (access == FileAccess::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return fail(file.errorString());
    }
    errno = 0;
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        // A short write sets no error on the file; the system's reason is in errno.
        const QString reason =
            errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

}  // namespace ostra::platform

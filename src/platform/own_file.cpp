#include "platform/own_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostra::platform {
namespace {

bool Own(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString Why(const QString& what, const QString& path) {
    return QStringLiteral("%1 %2: %3")
        .arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

bool IsOwnPrivateFile(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && Own(st);
}

int OpenOwnFile(const QString& path, bool truncate, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && !Own(st)) {
        // Not ours to continue or to write through: the name is taken over by a fresh file. A
        // folder at the place is not removed; the open below then fails.
        if (!S_ISDIR(st.st_mode) && ::unlink(name.constData()) != 0) {
            *error = Why(QStringLiteral("cannot replace"), path);
            return -1;
        }
    }
    // O_NONBLOCK: a FIFO planted between the look and the open must not hang the open.
    const int fd =
        ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        *error = Why(QStringLiteral("cannot open"), path);
        return -1;
    }
    // Someone may have put a file of theirs there between the look and the open.
    if (::fstat(fd, &st) != 0 || !Own(st)) {
        ::close(fd);
        errno = EPERM;
        *error = Why(QStringLiteral("not a file of our own:"), path);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (truncate && ::ftruncate(fd, 0) != 0) {
        *error = Why(QStringLiteral("cannot empty"), path);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace ostra::platform

#include "platform/user_folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include "platform/atomic_file.h"

namespace ostra::platform {
namespace {

QString OwnFolderIn(QStandardPaths::StandardLocation location) {
    // QStandardPaths follows the XDG variables (absolute values only) and falls back to the home
    // folder's ".config" and ".cache", as the XDG rules say.
    const QString folder = QStandardPaths::writableLocation(location) + QStringLiteral("/ostra");
    QDir().mkpath(folder);
    // Account names and the remembered server are nobody else's business.
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder + u'/';
}

}  // namespace

QString ConfigFolder() {
    return OwnFolderIn(QStandardPaths::GenericConfigLocation);
}

QString CacheFolder() {
    return OwnFolderIn(QStandardPaths::GenericCacheLocation);
}

bool MoveLeftOverFile(const QString& oldPath, const QString& newPath, QString* error) {
    if (oldPath == newPath || !QFileInfo(oldPath).isFile() || QFileInfo::exists(newPath))
        return true;
    const QByteArray from = QFile::encodeName(oldPath), to = QFile::encodeName(newPath);
    if (::rename(from.constData(), to.constData()) == 0) {
        ::chmod(to.constData(), 0600);
        return true;
    }
    // Another file system (a tmpfs runtime folder, a home on disk): copy whole, then remove.
    QFile old(oldPath);
    if (!old.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(oldPath, old.errorString());
        return false;
    }
    if (!WriteFileAtomically(newPath, old.readAll(), error, FileAccess::OwnerOnly))
        return false;
    old.close();
    QFile::remove(oldPath);
    return true;
}

}  // namespace ostra::platform

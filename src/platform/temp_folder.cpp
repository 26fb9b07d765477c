#include "platform/temp_folder.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace ostra::platform {

bool IsPrivateFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString UserTempFolder() {
    auto withSlash = [](QString p) { return p.endsWith(u'/') ? p : p + u'/'; };
    QString fromEnv = qEnvironmentVariable("TMPDIR");
    if (IsPrivateFolder(fromEnv))
        return withSlash(QDir(fromEnv).absolutePath());
    // Asked directly: Qt's own lookup warns on every call when the variable is unset.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return withSlash(runtime);
    QString own = QStringLiteral("/tmp/ostra-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    // Someone else may have made it first: only a folder that is ours and private will do.
    return IsPrivateFolder(own) ? withSlash(own) : QString();
}

}  // namespace ostra::platform

namespace ostra::platform {

QString RuntimeFolder() {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return runtime.endsWith(u'/') ? runtime : runtime + u'/';
    return UserTempFolder();
}

}  // namespace ostra::platform

#include "platform/temp_folder.h"

#include <QDir>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace ostra::platform {
namespace {

// Cleaned, so that two spellings of one folder ("/run/user/1000//") compare equal wherever
// the launcher compares paths below it.
QString Normal(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

// A folder of ours beside a taken "ostra-<uid>": the one an earlier start made, so the lock
// and the scripts of one user stay in one place, else a fresh one.
QString OwnFolderBeside(const QString& base, const QString& name) {
    const QDir dir(base);
    for (const QString& entry :
         dir.entryList({name + QStringLiteral("-??????")}, QDir::Dirs | QDir::Hidden, QDir::Name)) {
        if (IsPrivateFolder(dir.filePath(entry)))
            return dir.filePath(entry);
    }
    QByteArray pattern = QFile::encodeName(dir.filePath(name + QStringLiteral("-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return {};
    const QString made = QFile::decodeName(pattern);
    return IsPrivateFolder(made) ? made : QString();
}

}  // namespace

bool IsPrivateFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString UserTempFolderIn(const QString& base) {
    const QString fromEnv = qEnvironmentVariable("TMPDIR");
    if (IsPrivateFolder(fromEnv))
        return Normal(fromEnv);
    // Asked directly: Qt's own lookup warns on every call when the variable is unset.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return Normal(runtime);
    const QString name = QStringLiteral("ostra-%1").arg(::geteuid());
    const QString own = QDir(base).filePath(name);
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    // Someone else may have made it first: only a folder that is ours and private will do.
    if (IsPrivateFolder(own))
        return Normal(own);
    const QString beside = OwnFolderBeside(base, name);
    return beside.isEmpty() ? QString() : Normal(beside);
}

QString UserTempFolder() {
    return UserTempFolderIn(QStringLiteral("/tmp"));
}

QString RuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return Normal(runtime);
    return UserTempFolder();
}

}  // namespace ostra::platform

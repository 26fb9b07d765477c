#include "launch/player_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "launch/client_type.h"
#include "launch/game_directory.h"
#include "launch/version_compare.h"
#include "platform/file_version.h"
#include "platform/trace.h"

namespace ostra::launch {
namespace {

bool InPackageManagerFolders(const QString& canonicalPath) {
    return canonicalPath.startsWith(QLatin1String("/usr/")) ||
           canonicalPath.startsWith(QLatin1String("/opt/"));
}

// The copy takes the old one's place in one rename, so a full disk or a failed read leaves the
// player's copy as it was, and a copy that is running keeps its own file.
bool CopyLauncher(const QString& from, const QString& to, QString* why) {
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    QFile source(from);
    if (!source.copy(part)) {
        *why = source.errorString();
        QFile::remove(part);
        return false;
    }
    ::chmod(QFile::encodeName(part).constData(), 0755);
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return false;
    }
    return true;
}

// A name of the record could carry a separator; the copy never lands outside its folder.
bool UsableCopyName(const QString& appName) {
    return !appName.isEmpty() && !appName.contains(u'/') && appName != u"." && appName != u"..";
}

// Whether the copy at `target` is to be kept as it is, the way the game folder keeps a launcher
// copy: it is a launcher, and the installed one is not newer.
bool KeepCopy(const QString& installedVersion, const QString& target) {
    const platform::FileVersionTexts theirs = platform::ReadFileDescriptionAndVersion(target);
    return theirs.description == QString::fromUtf8(kLauncherFileDescription) &&
           CompareVersion(installedVersion, theirs.version) != 1;
}

}  // namespace

bool IsInstalledLauncher(const QString& executablePath) {
    const QFileInfo self(executablePath);
    const QString folder = self.absolutePath();
    if (folder.isEmpty() || executablePath.isEmpty())
        return false;
    const bool writable = ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    if (writable && !InPackageManagerFolders(self.canonicalFilePath()))
        return false;
    const QString withSeparator = folder + u'/';
    return !CheckClientDirectory(withSeparator, QString()) &&
           !CheckClientDirectory(withSeparator, QString::fromLatin1(kUnityGameType));
}

QString InstalledGameFolder(const QString& dataHome, const QString& executablePath,
                            qint32 channel) {
    const QString package = QFileInfo(QFileInfo(executablePath).absolutePath()).fileName();
    return QDir::cleanPath(dataHome + u'/' + package) + QStringLiteral("/GameClient") +
           QString::number(channel) + u'/';
}

QString PlayerDataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

PlayerCopy PreparePlayerCopy(const PlayerCopyInputs& in, const RegistryStore& registry) {
    PlayerCopy result;
    if (!UsableCopyName(in.appName)) {
        result.reason =
            QStringLiteral("no usable launcher copy name (sAppName \"%1\")").arg(in.appName);
        return result;
    }
    const QString installedVersion = platform::FileVersion(in.executablePath);
    const QString self = QFileInfo(in.executablePath).canonicalFilePath();
    const QString valueName = GameDirectoryValue(in.channel);
    QString remembered = registry.ReadText(QLatin1String(kGameDirectoryKey), valueName);
    if (!remembered.isEmpty() && !remembered.endsWith(u'/'))
        remembered += u'/';
    const QString fallback = InstalledGameFolder(in.dataHome, in.executablePath, in.channel);

    QStringList folders;
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        folders << remembered;
    if (!folders.contains(fallback))
        folders << fallback;
    for (const QString& folder : folders) {
        if (!QDir().mkpath(folder)) {
            result.reason = QStringLiteral("cannot make the game folder %1").arg(folder);
            continue;
        }
        const QString target = folder + in.appName + QStringLiteral(".exe");
        if (QFileInfo(target).canonicalFilePath() == self) {
            // The remembered folder is where this launcher lies: there is nothing to hand over to.
            result.reason = QStringLiteral("the game folder %1 is the launcher's own").arg(folder);
            continue;
        }
        bool copied = false;
        if (!QFileInfo(target).isFile() || !KeepCopy(installedVersion, target)) {
            QString why;
            if (!CopyLauncher(in.executablePath, target, &why)) {
                result.reason =
                    QStringLiteral("cannot copy the launcher to %1: %2").arg(target, why);
                continue;
            }
            copied = true;
        }
        if (folder != remembered &&
            !registry.WriteText(QLatin1String(kGameDirectoryKey), valueName, folder))
            platform::Trace(QStringLiteral("game folder %1 not remembered").arg(folder));
        result.path = target;
        result.gameFolder = folder;
        result.copied = copied;
        result.reason.clear();
        return result;
    }
    return result;
}

}  // namespace ostra::launch

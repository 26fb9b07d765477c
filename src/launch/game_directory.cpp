#include "launch/game_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "launch/client_type.h"
#include "launch/version_compare.h"
#include "platform/atomic_file.h"
#include "platform/file_version.h"
#include "platform/trace.h"

namespace ostra::launch {
namespace {

bool IsDir(const QString& path) {
    return QFileInfo(path).isDir();
}
bool IsFile(const QString& path) {
    return QFileInfo(path).isFile();
}

// Copies over an existing file; failures are traced, not reported.
void CopyOver(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        platform::Trace(QStringLiteral("copy to %1 failed").arg(to));
}

// An Exec argument: quoted, with the characters the desktop entry rules reserve escaped.
QString ExecQuote(const QString& text) {
    QString quoted;
    for (QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The file format then escapes every backslash once more.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // '%' starts a field code in Exec, even inside quotes; "%%" is a plain percent sign.
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

// A plain string value, backslashes escaped. Line breaks are refused before it gets here.
QString EntryValue(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    return text;
}

// A line break (or another control character) would start a line of the caller's choosing.
bool HasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

}  // namespace

bool CheckClientDirectory(const QString& d, const QString& gameType) {
    if (IsUnityGameType(gameType))
        return IsDir(d + QLatin1String(kUnityDataFolder)) &&
               IsDir(d + QStringLiteral("MonoBleedingEdge")) &&
               IsFile(d + QStringLiteral("UnityPlayer.dll")) &&
               IsFile(d + QStringLiteral("WinPixEventRuntime.dll"));
    return IsDir(d + QStringLiteral("mod_launcher")) && IsDir(d + QStringLiteral("mod_devo")) &&
           IsFile(d + QStringLiteral("libcocos2d.dll"));
}

QStringList ListFiles(const QString& folder, const QString& suffix) {
    QStringList files;
    const QDir dir(folder);
    if (!dir.exists())
        return files;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted))
        if (info.fileName().endsWith(suffix, Qt::CaseInsensitive))
            files << info.absoluteFilePath();
    return files;
}

GameDirectoryResult DecideGameDirectory(const GameDirectoryInputs& in,
                                        const RegistryStore& registry) {
    GameDirectoryResult r;
    const QFileInfo self(in.executablePath);
    r.launcher.FileName = self.fileName();
    r.launcher.FilePath = self.absolutePath() + u'/';
    r.launcher.Version = platform::FileVersion(in.executablePath);

    if (CheckClientDirectory(r.launcher.FilePath, in.gameType)) {
        r.g_sVornPath = r.launcher.FilePath;
        r.insideClient = true;
    } else {
        const QString valueName = GameDirectoryValue(in.channel);
        r.g_sVornPath = registry.ReadText(QLatin1String(kGameDirectoryKey), valueName);
        if (r.g_sVornPath.isEmpty() || !IsDir(r.g_sVornPath)) {
            r.g_sVornPath = r.launcher.FilePath + QStringLiteral("GameClient") +
                            QString::number(in.channel) + u'/';
            QDir().mkpath(r.g_sVornPath);
            registry.WriteText(QLatin1String(kGameDirectoryKey), valueName, r.g_sVornPath);
        } else if (!r.g_sVornPath.endsWith(u'/')) {
            // The stored value is used as written; paths here need their separator.
            r.g_sVornPath += u'/';
        }
        const QString target = r.g_sVornPath + in.appName + QStringLiteral(".exe");
        if (IsFile(target)) {
            const platform::FileVersionTexts theirs =
                platform::ReadFileDescriptionAndVersion(target);
            if (theirs.description != QString::fromUtf8(kLauncherFileDescription) ||
                CompareVersion(r.launcher.Version, theirs.version) == 1)
                CopyOver(in.executablePath, target);
        } else {
            CopyOver(in.executablePath, target);
        }
    }

    // A missing or foreign game executable is replaced by the first game module found.
    const QString exe = r.g_sVornPath + ClientExecutableName(in.gameType);
    if (IsFile(exe) && platform::FileDescription(exe) == QLatin1String(kGameModuleDescription))
        return r;
    for (const QString& candidate : ListFiles(r.g_sVornPath, QStringLiteral(".exe"))) {
        if (candidate == exe)
            continue;
        if (platform::FileDescription(candidate) == QLatin1String(kGameModuleDescription)) {
            CopyOver(candidate, exe);
            break;
        }
    }
    return r;
}

std::optional<QString> DesktopEntryText(const QString& target, const QString& title) {
    if (HasControlCharacter(target) || HasControlCharacter(title))
        return std::nullopt;
    return QStringLiteral(
               "[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nIcon=%4\n"
               "Terminal=false\n")
        .arg(EntryValue(title), ExecQuote(target), EntryValue(QFileInfo(target).absolutePath()),
             EntryValue(target));
}

bool CreateDesktopShortcut(const QString& desktopFolder, const QString& target,
                           const QString& title) {
    // The title names the file; a separator in it must not lead elsewhere.
    QString name = title;
    name.replace(u'/', u'_');
    const QString path = desktopFolder + u'/' + name + QStringLiteral(".desktop");
    if (QFileInfo::exists(path) || desktopFolder.isEmpty())
        return false;
    QDir().mkpath(desktopFolder);
    const std::optional<QString> text = DesktopEntryText(target, title);
    if (!text) {
        platform::Trace(QStringLiteral("no desktop shortcut: a line break in its title or path"));
        return false;
    }
    if (!platform::WriteFileAtomically(path, text->toUtf8()))
        return false;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return true;
}

}  // namespace ostra::launch

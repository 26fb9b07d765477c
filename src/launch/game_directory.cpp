#include "launch/game_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "launch/client_type.h"
#include "launch/desktop_entry.h"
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

// Copies over an existing file; failures are traced, not reported. The copy is made under a
// name of its own and takes the old file's place in one rename: a copy that fails half-way (a
// full disk, an unreadable source) leaves the old launcher copy or game executable as it was.
void CopyOver(const QString& from, const QString& to) {
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() &&
        QFileInfo::exists(to))
        return;
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);  // a leftover of an interrupted run of ours
    if (!QFile::copy(from, part)) {
        platform::Trace(QStringLiteral("copy to %1 failed").arg(to));
        QFile::remove(part);
        return;
    }
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        platform::Trace(QStringLiteral("copy to %1 failed: %2")
                            .arg(to, QString::fromLocal8Bit(std::strerror(errno))));
        QFile::remove(part);
    }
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

// A desktop entry the launcher wrote (marked so, or exactly as launchers wrote them before the
// mark) whose program no longer exists.
bool OwnEntryLeadsNowhere(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024)
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    const std::optional<QString> target = DesktopEntryExecTarget(text);
    if (!target || target->isEmpty() || QFileInfo::exists(*target))
        return false;
    if (text.contains(QStringLiteral("\n") + QLatin1String(kOwnEntryMark) + QStringLiteral("=true\n")))
        return true;
    const QString name = text.section(QStringLiteral("\nName="), 1).section(u'\n', 0, 0);
    const QString before =
        QStringLiteral(
            "[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nIcon=%4\n"
            "Terminal=false\n")
            .arg(name, ExecQuote(*target), EntryValue(QFileInfo(*target).absolutePath()),
                 EntryValue(*target));
    return text == before;
}

}  // namespace

QString FindInFolder(const QString& folder, const QString& name) {
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QDir dir(folder);
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

bool CheckClientDirectory(const QString& d, const QString& gameType) {
    const auto dir = [&d](const char* name) {
        return IsDir(FindInFolder(d, QString::fromLatin1(name)));
    };
    const auto file = [&d](const char* name) {
        return IsFile(FindInFolder(d, QString::fromLatin1(name)));
    };
    if (IsUnityGameType(gameType))
        return dir(kUnityDataFolder) && dir("MonoBleedingEdge") && file("UnityPlayer.dll") &&
               file("WinPixEventRuntime.dll");
    return dir("mod_launcher") && dir("mod_devo") && file("libcocos2d.dll");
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

    // A missing or foreign game executable is replaced by the first game module found. The
    // executable keeps the name it has ("game.exe" stays "game.exe").
    const QString found = FindInFolder(r.g_sVornPath, ClientExecutableName(in.gameType));
    const QString exe = found.isEmpty() ? r.g_sVornPath + ClientExecutableName(in.gameType) : found;
    if (IsFile(exe) && platform::FileDescription(exe) == QLatin1String(kGameModuleDescription))
        return r;
    for (const QString& candidate : ListFiles(r.g_sVornPath, QStringLiteral(".exe"))) {
        if (QFileInfo(candidate).fileName().compare(QFileInfo(exe).fileName(),
                                                    Qt::CaseInsensitive) == 0)
            continue;
        if (platform::FileDescription(candidate) == QLatin1String(kGameModuleDescription)) {
            CopyOver(candidate, exe);
            break;
        }
    }
    return r;
}

std::optional<QString> DesktopEntryText(const QString& target, const QString& title,
                                        const QString& icon, const QString& wmClass) {
    if (HasControlCharacter(target) || HasControlCharacter(title) || HasControlCharacter(icon) ||
        HasControlCharacter(wmClass))
        return std::nullopt;
    QString text =
        QStringLiteral(
            "[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nIcon=%4\n"
            "Terminal=false\n")
            .arg(EntryValue(title), ExecQuote(target), EntryValue(QFileInfo(target).absolutePath()),
                 EntryValue(icon.isEmpty() ? target : icon));
    if (!wmClass.isEmpty())
        text += QStringLiteral("StartupWMClass=%1\n").arg(EntryValue(wmClass));
    // Marks the entries the launcher wrote: only those are ever written again.
    text += QLatin1String(kOwnEntryMark) + QStringLiteral("=true\n");
    return text;
}

bool CreateDesktopShortcut(const QString& desktopFolder, const QString& target,
                           const QString& title, const QString& icon) {
    // The title names the file; a separator in it must not lead elsewhere.
    QString name = title;
    name.replace(u'/', u'_');
    const QString path = desktopFolder + u'/' + name + QStringLiteral(".desktop");
    if (desktopFolder.isEmpty())
        return false;
    // The player's own shortcut of that name, or one of ours that still starts a launcher, is
    // left as it is; one of ours whose program is gone (an older launcher pointed it at a copy
    // it never made) would only give the player an error.
    if (QFileInfo::exists(path) && !OwnEntryLeadsNowhere(path))
        return false;
    QDir().mkpath(desktopFolder);
    const std::optional<QString> text = DesktopEntryText(target, title, icon);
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

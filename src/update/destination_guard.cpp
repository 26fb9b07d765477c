/*
 * Checks the destinations an update names before anything is written there. MakeDestinationKey
 * turns an item's folder and file into one '/'-joined key through CheckEntryName. LinkOnTheWay
 * walks that key part by part with lstat, and OwnedByAnotherStep matches the key's prefixes
 * against the fixed lists and the launcher's own files. The remaining functions judge a name or
 * file as a program by suffix, run bit or first bytes, or check an address's scheme. None of them
 * keeps state between calls; the two constant lists are the only data they share.
 */
#include "update/destination_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>

#include "update/archive_safety.h"

namespace ostra::update {
namespace {

// Both '/' and '\' count, so an item written with Windows separators is judged the same as one
// written with '/'.
bool IsSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

// The client detection's files and folders, both clients' programs and what the client run
// writes beside them. Folders are owned only as themselves: an item may put files in them.
const char* const kOwnedFiles[] = {
    "Game.exe",
    "hyOstra3D.exe",
    "libcocos2d.dll",
    "UnityPlayer.dll",
    "WinPixEventRuntime.dll",
    "env.json",
    "mod_devo.zip",
    "hyOstra3D.zip",
    "mod_devo_patch.zip",
    "mod_devo_version.txt",
    "mod_devo_version.newest",
    "mod_360version_32.txt",
    "mod_360version_64.txt",
    "mod_360version_32.newest",
    "mod_360version_64.newest",
    "360compkill_32.zip",
    "360compkill_64.zip",
    "hyOstra3D_Data/StreamingAssets/env.json",
};
// These are compared with the whole key only, so "mod_devo" itself is refused while
// "mod_devo/a.txt" may be written.
const char* const kOwnedFolders[] = {
    "mod_launcher",     "mod_devo",       "hyOstra3D_Data",
    "MonoBleedingEdge", "360compkill_32", "360compkill_64",
};

// Appends '/' only when it is missing, so "game" and "game/" both give "game/".
QString WithSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

}  // namespace

DestinationKey MakeDestinationKey(const QString& folder, const QString& file) {
    DestinationKey result;
    QString dir = folder;
    // "\" and "\data" name the folder itself and a folder in it; "\\server" or "C:" do not.
    if (!dir.isEmpty() && IsSeparator(dir[0]) && !(dir.size() > 1 && IsSeparator(dir[1])))
        dir.remove(0, 1);
    // Unlike the folder, the file gets no leading separator stripped: any such name is refused
    // here, before CheckEntryName sees it.
    if (file.isEmpty() || IsSeparator(file[0])) {
        result.refusal = file.isEmpty() ? QStringLiteral("no file name")
                                        : QStringLiteral("absolute file name %1").arg(file);
        return result;
    }
    const EntryName folderName = CheckEntryName(dir);
    const EntryName fileName = CheckEntryName(file);
    // When both names are refused, the folder's refusal is the one reported.
    if (folderName.refused() || fileName.refused()) {
        result.refusal =
            QStringLiteral("%1 / %2: %3")
                .arg(folder, file, folderName.refused() ? folderName.refusal : fileName.refusal);
        return result;
    }
    // A file such as "." is left with no parts once "." parts are dropped, and would then name the
    // folder itself.
    if (fileName.parts.isEmpty()) {
        result.refusal = QStringLiteral("file name %1 names no file").arg(file);
        return result;
    }
    // Example: folder "\sys" and file "sub\sys.dat" give dir "sys" and the key "sys/sub/sys.dat".
    result.key = (folderName.parts + fileName.parts).join(u'/');
    return result;
}

QString LinkOnTheWay(const QString& root, const QString& key) {
    QString path = WithSeparator(root);
    const QStringList parts = key.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += parts[i];
        struct stat st {};
        // lstat rather than stat, so a link is seen as itself and not as its target.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QString();  // nothing there yet, so nothing below it either
        // The last part is checked too, so a link standing in the file's own place is reported.
        if (S_ISLNK(st.st_mode))
            return path;
        path += u'/';
    }
    return QString();
}

bool OwnedByAnotherStep(const QString& root, const QString& key, const OwnedFiles& owned) {
    QStringList files;
    for (const char* name : kOwnedFiles) files << QString::fromLatin1(name);
    if (!owned.appName.isEmpty())
        files << owned.appName + QStringLiteral(".exe");
    if (!owned.launcherPath.isEmpty()) {
        // A relative result that starts with ".." or is still absolute (another drive) lies
        // outside root and is not owned. Example: root "/g" and launcher "/g/bin/ostra" add
        // "bin/ostra".
        const QString inside =
            QDir(root).relativeFilePath(QFileInfo(owned.launcherPath).absoluteFilePath());
        if (!inside.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(inside))
            files << inside;
    }
    // The file itself, or a folder made in its place by a longer key.
    const QStringList parts = key.split(u'/', Qt::SkipEmptyParts);
    // Each prefix is tried, from the first part up to the whole key. Example: "Game.exe/x" matches
    // at the prefix "Game.exe", a folder that would take the program's place.
    for (qsizetype n = 1; n <= parts.size(); ++n) {
        const QString prefix = parts.mid(0, n).join(u'/');
        for (const QString& file : files)
            if (prefix.compare(file, Qt::CaseInsensitive) == 0)
                return true;
    }
    for (const char* folder : kOwnedFolders)
        if (key.compare(QLatin1String(folder), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool NameLooksRunnable(const QString& name) {
    static const char* const kSuffixes[] = {".exe",  ".dll", ".com", ".bat",      ".cmd",    ".sh",
                                            ".bash", ".run", ".so",  ".appimage", ".desktop"};
    // Only the part after the last '/' is judged.
    const QString base = name.section(u'/', -1);
    for (const char* suffix : kSuffixes)
        if (base.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    // Versioned libraries: libz.so.1, libz.so.1.2.13.
    static const QRegularExpression versionedLibrary(QStringLiteral("\\.so(\\.[0-9]+)+$"));
    return versionedLibrary.match(base).hasMatch();
}

bool FileLooksRunnable(const QString& path) {
    struct stat st {};
    // stat follows links; any of the owner, group or other execute bits on a regular file is
    // enough.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & 0111))
        return true;
    // Without a run bit, the first bytes decide, so a Windows program copied without one still
    // counts.
    return StartsLikeProgram(path);
}

bool StartsLikeProgram(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than four bytes is compared on what it has; an unreadable file is never a
    // program.
    const QByteArray head = file.read(4);
    return head.startsWith(
               "\x7f"
               "ELF") ||
           head.startsWith("#!") || head.startsWith("MZ");
}

bool IsHttpsAddress(const QString& address) {
    const QUrl url(address);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

}  // namespace ostra::update

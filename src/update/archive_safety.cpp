/*
 * Keeps extraction paths inside the destination in two stages: names and link targets are first
 * checked as text, then against the disk as it stands. Folders are created one part at a time, and
 * each existing part is inspected with lstat so that links are seen and not followed. Containment
 * is judged on canonical paths from QFileInfo, compared by Inside on whole components.
 */
#include "update/archive_safety.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace ostra::update {
namespace {

// An ASCII letter and a colon, as in "C:" or "c:file"; a non-ASCII letter before the colon does
// not count.
bool HasDrivePrefix(const QString& name) {
    return name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 0x80;
}

bool Lstat(const QString& path, struct stat* st) {
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

// Whole components only: with root "/a/b", "/a/b/c" is inside and "/a/bc" is not. Root "/" needs
// its own case because root plus '/' would be "//".
bool Inside(const QString& canonical, const QString& canonicalRoot) {
    if (canonicalRoot == u"/")
        return canonical.startsWith(u'/');
    return canonical == canonicalRoot || canonical.startsWith(canonicalRoot + u'/');
}

}  // namespace

EntryName CheckEntryName(const QString& name) {
    EntryName result;
    if (name.startsWith(u'/') || name.startsWith(u'\\') || HasDrivePrefix(name)) {
        result.refusal = QStringLiteral("absolute name");
        return result;
    }
    // Backslashes become separators before splitting, so "a\..\b" is refused like "a/../b".
    QString unified = name;
    unified.replace(u'\\', u'/');
    for (const QString& part : unified.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            result.refusal = QStringLiteral("name climbs out of the destination with \"..\"");
            // Cleared so that a refused name never hands back a partial path.
            result.parts.clear();
            return result;
        }
        if (part != u".")
            result.parts << part;
    }
    return result;
}

bool LinkTargetStaysInside(const QStringList& linkParts, QString* target, QString* why) {
    target->replace(u'\\', u'/');
    if (target->isEmpty()) {
        *why = QStringLiteral("link without a target");
        return false;
    }
    if (target->startsWith(u'/') || HasDrivePrefix(*target)) {
        *why = QStringLiteral("link to an absolute path %1").arg(*target);
        return false;
    }
    // Walk the target from the link's own folder; climbing above the destination is refused
    // even when the walk comes back down later.
    qsizetype depth = linkParts.size() - 1;
    for (const QString& part : target->split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (--depth < 0) {
                *why = QStringLiteral("link points out of the destination: %1").arg(*target);
                return false;
            }
        } else {
            ++depth;
        }
    }
    return true;
}

bool LinkStaysInsideOnDisk(const QString& root, const QString& linkFolder, const QString& target,
                           QString* why) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QString current = QFileInfo(linkFolder).canonicalFilePath();
    const auto refuse = [&] {
        *why = QStringLiteral("link points out of the destination: %1").arg(target);
        return false;
    };
    if (canonicalRoot.isEmpty() || current.isEmpty() || !Inside(current, canonicalRoot))
        return refuse();
    bool unknown = false;  // a name on the way that is not on disk (yet)
    for (const QString& part :
         QString(target).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (unknown)
                return refuse();
            // Drops the last component; the max turns "/a" into "/" instead of an empty string.
            current = current.left(std::max<qsizetype>(current.lastIndexOf(u'/'), 1));
            if (!Inside(current, canonicalRoot))
                return refuse();
            continue;
        }
        if (unknown)
            continue;
        const QString next = (current == u"/" ? QString() : current) + u'/' + part;
        struct stat st {};
        // A missing name or a file ends what the disk can tell. Later names are skipped, but any
        // later ".." is refused.
        if (!Lstat(next, &st) || !(S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))) {
            unknown = true;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // A link on the way is followed to its canonical target, which must lie inside itself.
            const QString resolved = QFileInfo(next).canonicalFilePath();
            if (resolved.isEmpty()) {
                unknown = true;  // dangling now; what it names was checked when it was made
                continue;
            }
            if (!Inside(resolved, canonicalRoot))
                return refuse();
            current = resolved;
        } else {
            current = next;
        }
    }
    return true;
}

FolderResult MakeFoldersInside(const QString& root, const QStringList& parts, QString* why) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty()) {
        *why = QStringLiteral("destination folder %1 is missing").arg(root);
        return FolderResult::Failed;
    }
    // Built from root as given, not its canonical form.
    QString current = root;
    for (const QString& part : parts) {
        current += u'/' + part;
        struct stat st {};
        if (!Lstat(current, &st)) {
            // After mkdir, or when another process made the path first (EEXIST), the path is
            // checked again and only a real folder lets the walk go on.
            if (::mkdir(QFile::encodeName(current).constData(), 0777) == 0 || errno == EEXIST) {
                if (Lstat(current, &st) && S_ISDIR(st.st_mode))
                    continue;
            }
            *why = QStringLiteral("cannot create folder %1").arg(current);
            return FolderResult::Failed;
        }
        if (S_ISDIR(st.st_mode))
            continue;
        if (S_ISLNK(st.st_mode)) {
            const QFileInfo resolved(current);
            const QString canonical = resolved.canonicalFilePath();
            // A dangling link also counts as leading out, since its canonical path is empty.
            if (canonical.isEmpty() || !Inside(canonical, canonicalRoot)) {
                *why =
                    QStringLiteral("%1 is a link that leads out of the destination").arg(current);
                return FolderResult::LeadsOut;
            }
            // A link to a file inside falls through to the in-the-way failure.
            if (resolved.isDir())
                continue;
        }
        *why = QStringLiteral("%1 is in the way of a folder").arg(current);
        return FolderResult::Failed;
    }
    return FolderResult::Made;
}

bool ResolvesInside(const QString& root, const QString& path) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // False when either path does not exist, because its canonical form is then empty.
    return !canonicalRoot.isEmpty() && !canonical.isEmpty() && Inside(canonical, canonicalRoot);
}

bool PathTaken(const QString& path) {
    struct stat st {};
    return Lstat(path, &st);
}

bool IsFolder(const QString& path) {
    struct stat st {};
    return Lstat(path, &st) && S_ISDIR(st.st_mode);
}

}  // namespace ostra::update

/*
 * WriteEntry checks the entry's name and type, makes the folders above it inside the root, refuses
 * a folder in the way, and then hands the entry to one of three writers. Files and hard-link
 * copies go through TempFile: it is created in the target's folder, filled, given its permissions
 * and time, then renamed over the target. Its destructor unlinks the temporary file unless Commit
 * succeeded. Symlinks are made under a random name and renamed into place. Every result but Done
 * comes back with `why` set.
 */
#include "update/entry_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/atomic_file.h"
#include "update/archive_safety.h"

namespace ostra::update {
namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// A temporary file next to the target, so the final rename stays on one file system.
class TempFile {
  public:
    // mkostemp fills in the trailing XXXXXX in place and opens the file with close-on-exec. On
    // failure fd_ stays negative and path_ stays empty, so valid() is false and the destructor
    // touches nothing.
    explicit TempFile(const QString& folder) {
        QByteArray pattern = Native(folder + QStringLiteral("/.ostra-part-XXXXXX"));
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0)
            path_ = pattern;
    }
    ~TempFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    int error() const { return error_; }
    // Partial writes are resumed and EINTR is retried. A zero return carries no errno, so it is
    // recorded as ENOSPC to count as lack of room.
    bool Write(const char* data, qsizetype size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error_ = n == 0 ? ENOSPC : errno;
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }
    // Applies the stored permissions and time, then takes the place of `target`.
    bool Commit(const QString& target, uint permissions, const QDateTime& time) {
        ::fchmod(fd_, (permissions & 0777) & ~platform::ProcessUmask());
        // The mode set just above keeps only the rwx bits minus the umask: 04777 under umask 022
        // becomes 0755. A valid time is applied in whole seconds to both access and modification
        // times. Neither call's result is checked.
        if (time.isValid()) {
            const timespec stamp{time.toSecsSinceEpoch(), 0};
            const timespec times[2] = {stamp, stamp};
            ::futimens(fd_, times);
        }
        // fd_ is cleared whether or not close succeeded, so the destructor never closes it twice.
        // path_ is kept on failure so the destructor unlinks the file, and cleared only after the
        // rename, once the name belongs to the target.
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!closed || ::rename(path_.constData(), Native(target).constData()) != 0)
            return false;
        path_.clear();
        return true;
    }

  private:
    int fd_ = -1;
    int error_ = 0;
    QByteArray path_;
};

// Out of room: the disk, the user's quota or the file-size limit.
bool IsNoRoom(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// An error of 0 is reported as EIO so the message always names a cause. Room errors get a prefix
// and DiskFull.
WriteResult WriteFailure(const TempFile& temp, const QString& target, QString* why) {
    const int error = temp.error();
    *why = QStringLiteral("cannot write %1: %2")
               .arg(target, QString::fromLocal8Bit(std::strerror(error ? error : EIO)));
    if (IsNoRoom(error)) {
        *why = QStringLiteral("the disk is full: ") + *why;
        return WriteResult::DiskFull;
    }
    return WriteResult::Failed;
}

// Only Made counts as Done and only LeadsOut as Refused; any other folder result becomes Failed.
WriteResult FromFolderResult(FolderResult r) {
    return r == FolderResult::Made       ? WriteResult::Done
           : r == FolderResult::LeadsOut ? WriteResult::Refused
                                         : WriteResult::Failed;
}

WriteResult Refuse(QString* why, const QString& reason) {
    *why = reason;
    return WriteResult::Refused;
}
WriteResult Failure(QString* why, const QString& reason) {
    *why = reason;
    return WriteResult::Failed;
}

WriteResult WriteFile(ArchiveReader& reader, const ArchiveEntry& entry, const QString& target,
                      const BlockProgress& progress, QString* why) {
    TempFile temp(QFileInfo(target).path());
    if (!temp.valid())
        return Failure(why,
                       QStringLiteral("cannot create a file in %1").arg(QFileInfo(target).path()));
    bool writeFailed = false;
    bool stopped = false;
    bool overDeclared = false;
    qint64 written = 0;
    // The total is counted before writing, so the block that passes the declared size is never
    // written. With a declared size of 100, blocks of 64 and 64 reach 128 at the second block,
    // which stops unwritten.
    const bool read = reader.ReadData([&](const char* data, qsizetype size) {
        // An entry that brings more than it declared is stopped before it fills the disk.
        written += size;
        if (entry.sizeKnown && written > entry.size) {
            overDeclared = true;
            return false;
        }
        if (!temp.Write(data, size)) {
            writeFailed = true;
            return false;
        }
        if (progress && !progress(size)) {
            stopped = true;
            return false;
        }
        return true;
    });
    // The callback sets at most one flag before returning false, and the reader then reports false
    // too. So the flags are checked before `read`, or an abort would be misreported as a reader
    // error.
    if (stopped) {
        *why = QStringLiteral("stopped");
        return WriteResult::Stopped;
    }
    if (overDeclared) {
        *why = QStringLiteral("more data than the %1 bytes it declares").arg(entry.size);
        return WriteResult::Damaged;
    }
    if (writeFailed)
        return WriteFailure(temp, target, why);
    if (!read) {
        *why = reader.error();
        return WriteResult::Damaged;
    }
    if (!temp.Commit(target, entry.permissions, entry.time))
        return Failure(why, QStringLiteral("cannot put the file at %1").arg(target));
    return WriteResult::Done;
}

WriteResult WriteSymlink(const ArchiveEntry& entry, const EntryPlace& place, const QString& target,
                         QString* why) {
    QString linkTarget = entry.linkTarget;
    const QString folder = QFileInfo(target).path();
    if (!LinkTargetStaysInside(place.parts, &linkTarget, why) ||
        !LinkStaysInsideOnDisk(place.root, folder, linkTarget, why))
        return WriteResult::Refused;
    // Up to 16 random 8-hex-digit names are tried. EEXIST tries another name; any other error, or
    // a failed rename, gives up. rename replaces a file or link at the target in one step.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temp =
            folder + QStringLiteral("/.ostra-link-%1")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (::symlink(Native(linkTarget).constData(), Native(temp).constData()) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (::rename(Native(temp).constData(), Native(target).constData()) == 0)
            return WriteResult::Done;
        ::unlink(Native(temp).constData());
        break;
    }
    return Failure(why, QStringLiteral("cannot create the link %1").arg(target));
}

WriteResult WriteHardlinkCopy(const ArchiveEntry& entry, const EntryPlace& place,
                              const QString& target, const BlockProgress& progress, QString* why) {
    // An empty targetParts is treated as a named entry outside the destination and refused.
    if (place.targetParts.isEmpty())
        return Refuse(
            why, QStringLiteral("hard link to %1 leaves the destination").arg(entry.linkTarget));
    const QString source = JoinPlace(place.root, place.targetParts);
    struct stat st {};
    // lstat does not follow a link at the source, so only a regular file already extracted is
    // copied; ResolvesInside then checks where its path leads.
    if (::lstat(Native(source).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return Failure(
            why, QStringLiteral("hard link to %1, which was not extracted").arg(entry.linkTarget));
    if (!ResolvesInside(place.root, source))
        return Refuse(
            why, QStringLiteral("hard link to %1 leaves the destination").arg(entry.linkTarget));
    QFile in(source);
    TempFile temp(QFileInfo(target).path());
    if (!in.open(QIODevice::ReadOnly) || !temp.valid())
        return Failure(why, QStringLiteral("cannot copy %1 to %2").arg(source, target));
    while (!in.atEnd()) {
        // The copy goes in 64 KiB blocks. An empty read before atEnd counts as a failure rather
        // than an endless loop.
        const QByteArray block = in.read(64 * 1024);
        if (block.isEmpty())
            return Failure(why, QStringLiteral("cannot copy %1 to %2").arg(source, target));
        if (!temp.Write(block.constData(), block.size()))
            return WriteFailure(temp, target, why);
        if (progress && !progress(block.size())) {
            *why = QStringLiteral("stopped");
            return WriteResult::Stopped;
        }
    }
    // The copy takes the source's permission bits, passed through Commit's mask, but the entry's
    // own time.
    if (!temp.Commit(target, st.st_mode, entry.time))
        return Failure(why, QStringLiteral("cannot put the file at %1").arg(target));
    return WriteResult::Done;
}

}  // namespace

QString JoinPlace(const QString& root, const QStringList& parts) {
    QString path = root;
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    for (const QString& part : parts) path += u'/' + part;
    return path;
}

WriteResult WriteEntry(ArchiveReader& reader, const ArchiveEntry& entry, const EntryPlace& place,
                       const BlockProgress& progress, QString* why) {
    // A folder entry creates its whole path. Any other entry creates only the folders above it:
    // {"a","b","c.txt"} makes a and a/b.
    if (place.parts.isEmpty())
        return Refuse(why, QStringLiteral("entry without a name"));
    if (entry.type == ArchiveEntry::Type::Other)
        return Refuse(why, QStringLiteral("not a file, folder or link"));
    if (entry.type == ArchiveEntry::Type::Folder)
        return FromFolderResult(MakeFoldersInside(place.root, place.parts, why));
    const WriteResult parents = FromFolderResult(
        MakeFoldersInside(place.root, place.parts.mid(0, place.parts.size() - 1), why));
    if (parents != WriteResult::Done)
        return parents;
    const QString target = JoinPlace(place.root, place.parts);
    // A folder at the target fails the entry here, before any writer tries to rename over it.
    if (IsFolder(target))
        return Failure(why, QStringLiteral("a folder is in the way of %1").arg(target));
    switch (entry.type) {
        case ArchiveEntry::Type::Symlink:
            return WriteSymlink(entry, place, target, why);
        case ArchiveEntry::Type::Hardlink:
            return WriteHardlinkCopy(entry, place, target, progress, why);
        default:
            return WriteFile(reader, entry, target, progress, why);
    }
}

}  // namespace ostra::update

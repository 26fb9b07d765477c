/*
 * Unpacks or lists a ZIP archive through ArchiveReader, and reads the archive's central directory
 * alongside it for what the reader does not report. UnZipArchive runs its steps in a fixed order:
 * it lists the archive when only selected entries are wanted, creates the destination, opens the
 * reader, and then refuses the whole archive if an entry's ratio or the total size is too large,
 * all before anything is written. Only then does it write entries one at a time, checking the stop
 * flag between entries and between blocks. ListZipArchive pairs each entry the reader yields with
 * the packed size from the directory record of the same name.
 */
#include "update/zip_extract.h"

#include <optional>

#include <QDir>
#include <QHash>
#include <QStorageInfo>

#include <limits>

#include "platform/trace.h"
#include "update/archive_reader.h"
#include "update/archive_safety.h"
#include "update/entry_writer.h"
#include "update/name_mask.h"
#include "update/zip_directory.h"

namespace ostra::update {
namespace {

// The mask that, with the last entry's name, makes up the reader's file list when extractAll is
// off.
const QString kAllFiles = QStringLiteral("*.*");

// The directory's declared size is checked before the reader opens the file, so an oversized
// directory is never loaded; on false, *error says which step refused.
bool Open(ArchiveReader& reader, const QString& path, QString* error) {
    // The reader loads the whole central directory; one from the network has a bound, and a
    // directory whose size cannot be told is not read at all.
    const std::optional<qint64> size = ZipDirectorySize(path);
    if (!size) {
        *error = QStringLiteral("no end-of-directory record that ends the archive");
        return false;
    }
    if (*size > kMaxZipDirectory) {
        *error = QStringLiteral("the archive's directory (%1 bytes) is larger than %2 MiB")
                     .arg(*size)
                     .arg(kMaxZipDirectory >> 20);
        return false;
    }
    if (reader.Open({path}) != ArchiveReader::OpenResult::Ok) {
        *error = reader.error();
        return false;
    }
    return true;
}

// An entry is taken when any list item matches it as a mask or equals it ignoring case.
bool Selected(const QString& name, const QStringList& fileList) {
    return std::any_of(fileList.begin(), fileList.end(), [&](const QString& item) {
        return MatchesMask(name, item) || name.compare(item, Qt::CaseInsensitive) == 0;
    });
}

// The storage info is refreshed so the figure is current. An invalid volume gives -1, which
// UnpackBoundRefusal reads as unknown and skips the free-space check.
qint64 FreeSpaceOf(const QString& folder) {
    QStorageInfo storage(folder);
    storage.refresh();
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

}  // namespace

QString UnpackBoundRefusal(const QString& archivePath, const QString& destFolder,
                           const UnZipOptions& options) {
    const std::optional<QList<ZipDirectoryEntry>> directory = ReadZipDirectory(archivePath);
    if (!directory)
        return QStringLiteral("the archive's directory cannot be read");
    // Sums the unpacked sizes of all entries, including entries that the file list would later
    // skip.
    qint64 total = 0;
    for (const ZipDirectoryEntry& e : *directory) {
        if (e.size < 0 || e.packedSize < 0)
            return QStringLiteral("an entry with an impossible size");
        // Deflate reaches about 1:1030 at best; an entry far beyond that is made to fill a disk.
        if (e.size > kRatioCheckedFrom && e.size / kMaxRatio > e.packedSize)
            return QStringLiteral("%1 unpacks %2 bytes from %3")
                .arg(DecodeEntryName(e.name, e.utf8Name))
                .arg(e.size)
                .arg(e.packedSize);
        // Saturating addition keeps total from overflowing: with total = max - 10 and a size of
        // 50, only 10 is added and total stops at max.
        total += std::min(e.size, std::numeric_limits<qint64>::max() - total);
    }
    const qint64 free = options.freeSpace ? options.freeSpace(destFolder) : FreeSpaceOf(destFolder);
    // The free-space comparison is skipped when free space is unknown (negative).
    if (free >= 0 && total > free)
        return QStringLiteral("unpacks %1 bytes, %2 are free").arg(total).arg(free);
    return QString();
}

UnZipOptions UnZipOptionsForGameType(const QString& gameType) {
    UnZipOptions options;
    // Exact, case-sensitive comparison; any other game type keeps extractAll off.
    options.extractAll = gameType == u"vn25D";
    return options;
}

UnZipReport UnZipArchive(const QString& archivePath, const QString& destFolder,
                         const UnZipOptions& options, const UnZipProgress& progress) {
    UnZipReport report;
    QStringList fileList;
    if (!options.extractAll) {
        // The reader's file list needs the last entry's name before anything is unpacked.
        const ZipListing listing = ListZipArchive(archivePath);
        if (!listing.opened) {
            report.error = listing.error;
            return report;
        }
        // An empty archive puts an empty name in the list, next to the mask.
        fileList = {kAllFiles, listing.entries.isEmpty() ? QString() : listing.entries.last().name};
    }
    // An empty destination is refused here, because mkpath cannot create a folder without a path.
    if (destFolder.isEmpty() || !QDir().mkpath(destFolder)) {
        report.error = QStringLiteral("cannot create the folder %1").arg(destFolder);
        return report;
    }
    ArchiveReader reader(ArchiveKind::Zip);
    report.opened = Open(reader, archivePath, &report.error);
    if (!report.opened)
        return report;
    // Refused before anything is written: a bomb must not first fill the disk.
    if (const QString why = UnpackBoundRefusal(archivePath, destFolder, options); !why.isEmpty()) {
        report.error = why;
        platform::Trace(QStringLiteral("unzip %1 refused: %2").arg(archivePath, why));
        return report;
    }

    ArchiveEntry entry;
    // With no stop flag set, the unpack is never stopped.
    const auto stopped = [&] { return options.stop && options.stop->load(); };
    for (;;) {
        if (stopped()) {
            report.error = QStringLiteral("stopped");
            break;
        }
        // End and Failed both leave the loop; only Failed records the reader's error.
        const ArchiveReader::Header h = reader.Next(&entry);
        if (h == ArchiveReader::Header::End)
            break;
        if (h == ArchiveReader::Header::Failed) {
            report.error = reader.error();
            break;
        }
        if (!options.extractAll && !Selected(entry.name, fileList))
            continue;
        auto note = [&](QStringList& list, const QString& why) {
            list << entry.name + QStringLiteral(": ") + why;
            platform::Trace(QStringLiteral("unzip %1: %2").arg(archivePath, list.last()));
        };
        const EntryName name = CheckEntryName(entry.name);
        if (name.refused()) {
            note(report.refused, name.refusal);
            continue;
        }
        // An entry whose checked name has no parts is skipped silently when it is a folder, and
        // refused otherwise.
        if (name.parts.isEmpty()) {
            if (entry.type != ArchiveEntry::Type::Folder)
                note(report.refused, QStringLiteral("entry without a name"));
            continue;
        }
        if (entry.encrypted) {
            note(report.failed, QStringLiteral("encrypted, and no password is known"));
            continue;
        }
        EntryPlace place{destFolder, name.parts, {}};
        // A hardlink target is set only when its name passes the same check; a refused target
        // leaves targetParts empty for WriteEntry.
        if (entry.type == ArchiveEntry::Type::Hardlink) {
            const EntryName target = CheckEntryName(entry.linkTarget);
            if (!target.refused())
                place.targetParts = target.parts;
        }
        if (progress)
            progress(0);
        qint64 done = 0;
        int percent = 0;
        const qint64 size = entry.size;
        // Adds each written block and reports progress only when the percent changes. For example,
        // 300 of 1000 bytes gives 30; a size of 0 gives 100. Returning false asks WriteEntry to
        // stop.
        const BlockProgress blocks = [&](qint64 block) {
            done += block;
            const int now = size > 0 ? int(std::min<qint64>(100, done * 100 / size)) : 100;
            if (progress && now != percent)
                progress(now);
            percent = now;
            return !stopped();
        };
        QString why;
        switch (WriteEntry(reader, entry, place, blocks, &why)) {
            case WriteResult::Done:
                ++report.extracted;
                // Makes sure 100 is reported once even when the last block did not reach it.
                if (progress && percent != 100)
                    progress(100);
                break;
            case WriteResult::Refused:
                note(report.refused, why);
                break;
            // A full disk ends the whole unpack, so no later entry is tried.
            case WriteResult::DiskFull:
                note(report.failed, why);
                report.error = why;
                return report;
            // Any other result counts the entry as failed and the loop goes on.
            default:
                note(report.failed, why);
                break;
        }
    }
    return report;
}

ZipListing ListZipArchive(const QString& archivePath) {
    ZipListing listing;
    ArchiveReader reader(ArchiveKind::Zip);
    listing.opened = Open(reader, archivePath, &listing.error);
    if (!listing.opened)
        return listing;
    // Packed sizes are kept per decoded name as a list, so entries with duplicate names take their
    // sizes in directory order through takeFirst. A name with no record, or an unreadable
    // directory, gives -1.
    QHash<QString, QList<qint64>> packedSizes;
    if (const auto directory = ReadZipDirectory(archivePath)) {
        for (const ZipDirectoryEntry& d : *directory)
            packedSizes[DecodeEntryName(d.name, d.utf8Name)] << d.packedSize;
    }
    ArchiveEntry entry;
    for (;;) {
        const ArchiveReader::Header h = reader.Next(&entry);
        // On a read failure the listing keeps the entries read so far and records the error.
        if (h == ArchiveReader::Header::Failed)
            listing.error = reader.error();
        if (h != ArchiveReader::Header::Entry)
            return listing;
        QList<qint64>& sizes = packedSizes[entry.name];
        listing.entries << ZipListEntry{entry.name, entry.size,
                                        sizes.isEmpty() ? -1 : sizes.takeFirst(),
                                        entry.type == ArchiveEntry::Type::Folder, entry.encrypted};
    }
}

}  // namespace ostra::update

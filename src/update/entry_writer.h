// Puts one archive entry on disk below a destination folder: files through a temporary file that
// replaces the target only when the entry was read whole (a damaged entry never destroys the file
// it would have replaced and leaves no half-written file), folders, links that stay inside, and
// hard links as copies of the entry they name.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "update/archive_reader.h"

namespace ostra::update {

// Refused: the entry would leave the destination (or is not a file, folder or link). Damaged:
// its data could not be read, or there was more of it than the archive declared. Failed: it
// could not be written. DiskFull: no room is left, so the rest of the archive cannot go either.
enum class WriteResult { Done, Refused, Damaged, Failed, Stopped, DiskFull };

struct EntryPlace {
    QString root;             // the destination folder, existing
    QStringList parts;        // where the entry goes below it (not empty)
    QStringList targetParts;  // for a hard link: where the entry it names was put
};

// Told the size of each block written; returning false stops the entry (WriteResult::Stopped).
using BlockProgress = std::function<bool(qint64 block)>;

// Writes the reader's current entry. Whatever was at the place (a file or a link) is replaced;
// a folder there fails the entry. `why` explains every result but Done.
WriteResult WriteEntry(ArchiveReader& reader, const ArchiveEntry& entry, const EntryPlace& place,
                       const BlockProgress& progress, QString* why);

QString JoinPlace(const QString& root, const QStringList& parts);

}  // namespace ostra::update

// The central directory of a ZIP archive, read for what libarchive does not hand out: the packed
// size of each entry (the operator's listing shows it) and whether its name is marked as UTF-8.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ostra::update {

struct ZipDirectoryEntry {
    QByteArray name;  // as stored
    qint64 packedSize = 0;
    qint64 size = 0;
    bool utf8Name = false;  // the name is marked as UTF-8 (general purpose flag 11)
};

// The most a directory may take; it is read whole into memory.
inline constexpr qint64 kMaxZipDirectory = qint64(64) << 20;

// The end-of-directory record is the last one whose comment length reaches the file's end
// exactly. The size it declares; nothing when no such record is found.
std::optional<qint64> ZipDirectorySize(const QString& path);

// Empty when no end-of-directory record or no whole directory is found, or when the directory
// is larger than kMaxZipDirectory.
std::optional<QList<ZipDirectoryEntry>> ReadZipDirectory(const QString& path);

}  // namespace ostra::update

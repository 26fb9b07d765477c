// The block headers of a RAR volume (format 4 and 5), read for what libarchive does not hand
// out: the archive flags (volume, solid, locked, recovery, comment, encrypted headers) and, per
// entry, packed size, host system, CRC, method, version, attributes, dictionary and split flags.
// The data itself is always read by libarchive; these facts only describe it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ostra::update {

struct RarEntryFacts {
    qint64 packedSize = 0;
    qint64 unpackedSize = 0;
    int hostOS = -1;  // numbered as in RAR 4: 0 DOS, 1 OS/2, 2 Windows, 3 Unix
    bool hasCrc = false;
    quint32 crc32 = 0;
    quint32 attributes = 0;
    int method = 0;   // 0x30 stored ... 0x35 best
    int version = 0;  // version needed to extract, times ten (29, 50)
    qint64 dictionarySize = 0;
    bool folder = false;
    bool encrypted = false;
    bool solid = false;
    bool comment = false;
    bool splitBefore = false;  // continues an entry of the previous volume
    bool splitAfter = false;   // continues in the next volume
    // The name as stored: RAR 5 names are UTF-8; a RAR 4 name is in the code page of the
    // archiver's system unless the archive adds a Unicode form (and libarchive then gives that).
    QByteArray storedName;
    bool unicodeName = false;
};

struct RarVolumeFacts {
    bool valid = false;  // a RAR signature and a main header were found
    int format = 0;      // 4 or 5
    bool sfx = false;    // the signature is behind a self-extracting program
    bool volume = false, firstVolume = false, newNumbering = false;
    bool solid = false, locked = false, signedArchive = false, recovery = false;
    bool comment = false, headerEncrypted = false;
    bool continues = false;        // another volume follows this one
    bool damaged = false;          // the walk ended before the end of the headers
    QList<RarEntryFacts> entries;  // file headers in order, one per part
};

RarVolumeFacts ReadRarVolumeFacts(const QString& path);

// The name of the volume after `path`: "x.part1.rar" -> "x.part2.rar" (digits kept as wide),
// "x.rar" -> "x.r00", "x.r00" -> "x.r01". Empty when the name follows neither scheme.
QString NextRarVolumeName(const QString& path);

// Entries across volumes, each split entry once with its packed sizes summed; an entry whose
// last part is missing keeps splitAfter set.
QList<RarEntryFacts> MergeSplitEntries(const QList<RarVolumeFacts>& volumes);

}  // namespace ostra::update

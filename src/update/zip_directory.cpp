#include "update/zip_directory.h"

#include "update/header_fields.h"

namespace ostra::update {
namespace {

constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kEndSearch = kEndRecordSize + 0xffff;  // the record plus the longest comment
constexpr qint64 kMaxEntries = 1 << 20;

struct DirectoryPlace {
    qint64 offset = 0;
    qint64 size = 0;
    qint64 entries = 0;
};

// The zip64 end record, found through its locator right before the classic end record.
std::optional<DirectoryPlace> ReadZip64End(QFile& file, qint64 endPos) {
    HeaderFields locator(ReadAt(file, endPos - 20, 20));
    if (locator.uint(4) != 0x07064b50)
        return std::nullopt;
    locator.uint(4);
    const qint64 recordPos = qint64(locator.uint(8));
    HeaderFields record(ReadAt(file, recordPos, 56));
    if (record.uint(4) != 0x06064b50)
        return std::nullopt;
    record.seek(32);
    DirectoryPlace place;
    place.entries = qint64(record.uint(8));
    place.size = qint64(record.uint(8));
    place.offset = qint64(record.uint(8));
    if (!record.ok())
        return std::nullopt;
    return place;
}

// Where the directory is, from the end record (and the zip64 one when the classic one is full).
std::optional<DirectoryPlace> FindDirectory(QFile& file, qint64* endPos) {
    if (file.size() < kEndRecordSize)
        return std::nullopt;
    const qint64 tailStart = std::max<qint64>(0, file.size() - kEndSearch);
    const QByteArray tail = ReadAt(file, tailStart, file.size() - tailStart);
    // The record is the last one whose comment ends exactly where the file does: a comment may
    // hold the signature itself ("PK\5\6abc"), and a record read from there would give made-up
    // sizes.
    qsizetype at = tail.size() - kEndRecordSize;
    for (; at >= 0; --at) {
        at = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"), at);
        if (at < 0)
            return std::nullopt;
        const auto byte = [&](qsizetype i) { return quint32(quint8(tail[at + i])); };
        if (at + kEndRecordSize + (byte(20) | byte(21) << 8) == tail.size())
            break;
    }
    if (at < 0)
        return std::nullopt;
    // A whole false record inside the comment is one another reader (libarchive among them)
    // may take for the end: what it unpacks would then not be what was checked. Refused.
    const qsizetype inComment = tail.indexOf(QByteArrayLiteral("PK\x05\x06"), at + 4);
    if (inComment >= 0 && inComment <= tail.size() - kEndRecordSize)
        return std::nullopt;
    *endPos = tailStart + at;
    HeaderFields end(tail.mid(at, kEndRecordSize));
    end.seek(10);
    DirectoryPlace place;
    place.entries = qint64(end.uint(2));
    place.size = qint64(end.uint(4));
    place.offset = qint64(end.uint(4));
    if (!end.ok())
        return std::nullopt;
    if (place.entries == 0xffff || place.size == 0xffffffff || place.offset == 0xffffffff)
        return ReadZip64End(file, *endPos);
    return place;
}

}  // namespace

std::optional<qint64> ZipDirectorySize(const QString& path) {
    QFile file(path);
    qint64 endPos = 0;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<DirectoryPlace> place = FindDirectory(file, &endPos);
    return place ? std::optional<qint64>(place->size) : std::nullopt;
}

std::optional<QList<ZipDirectoryEntry>> ReadZipDirectory(const QString& path) {
    QFile file(path);
    qint64 endPos = 0;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<DirectoryPlace> found = FindDirectory(file, &endPos);
    if (!found)
        return std::nullopt;
    const DirectoryPlace place = *found;
    // Checked before any arithmetic: zip64 fields can hold numbers near the 64-bit limit.
    if (place.entries < 0 || place.entries > kMaxEntries || place.size < 0 ||
        place.size > file.size() || place.size > kMaxZipDirectory || place.offset < 0 ||
        place.offset > file.size())
        return std::nullopt;
    // Bytes in front of the archive (a self-extractor) shift every recorded offset.
    const qint64 shift = std::max<qint64>(0, endPos - place.size - place.offset);
    HeaderFields dir(ReadAt(file, place.offset + shift, place.size));
    if (dir.size() != place.size)
        return std::nullopt;

    QList<ZipDirectoryEntry> entries;
    for (qint64 i = 0; i < place.entries; ++i) {
        if (dir.uint(4) != 0x02014b50)
            return std::nullopt;
        dir.seek(dir.pos() + 4);
        ZipDirectoryEntry e;
        e.utf8Name = (dir.uint(2) & 0x0800) != 0;
        dir.seek(dir.pos() + 10);
        e.packedSize = qint64(dir.uint(4));
        e.size = qint64(dir.uint(4));
        const qint64 nameSize = qint64(dir.uint(2));
        const qint64 extraSize = qint64(dir.uint(2));
        const qint64 commentSize = qint64(dir.uint(2));
        dir.seek(dir.pos() + 12);
        e.name = dir.take(nameSize);
        HeaderFields extra(dir.take(extraSize));
        dir.take(commentSize);
        // Sizes too big for 32 bits are in the zip64 extra field, uncompressed first.
        while (extra.ok() && extra.pos() + 4 <= extra.size()) {
            const quint64 id = extra.uint(2);
            const qint64 length = qint64(extra.uint(2));
            const qsizetype next = extra.pos() + length;
            if (id == 0x0001) {
                if (e.size == 0xffffffff)
                    e.size = qint64(extra.uint(8));
                if (e.packedSize == 0xffffffff)
                    e.packedSize = qint64(extra.uint(8));
            }
            extra.seek(next);
        }
        if (!dir.ok())
            return std::nullopt;
        entries << e;
    }
    return entries;
}

}  // namespace ostra::update

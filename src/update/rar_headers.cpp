/*
 * Reads a RAR volume's block headers without unpacking anything, and fills a RarVolumeFacts with
 * the archive flags and one RarEntryFacts per file header. ReadRarVolumeFacts finds the signature
 * in the first mebibyte and uses the byte after it to choose the format 4 or the format 5 walker.
 * Each walker starts just past the signature and steps from header to header, skipping each
 * block's data by its stored size. A header that cannot be read whole, or that claims more than
 * the file holds, sets damaged and ends the walk. NextRarVolumeName and MergeSplitEntries let a
 * caller move from volume to volume and join entry parts split across them.
 */
#include "update/rar_headers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "update/header_fields.h"

namespace ostra::update {
namespace {

// How far into the file the signature is searched for, so that one placed after a self-extracting
// program is still found.
constexpr qint64 kSfxSearch = 1 << 20;
constexpr qint64 kMaxRar5Header = 2 * 1024 * 1024;  // the format's own limit

// Walks format 4 blocks. Each begins with a 7-byte base of CRC, type, flags and header size, and
// the header size includes those 7 bytes.
void ReadRar4(QFile& file, qint64 pos, RarVolumeFacts* facts) {
    const qint64 end = file.size();
    for (;;) {
        if (pos == end)
            return;  // volumes written without an end block simply stop
        // The base is read alone first, because the full header length is only known from its last
        // field.
        HeaderFields base(ReadAt(file, pos, 7));
        base.uint(2);  // header CRC
        const int type = int(base.uint(1));
        const int flags = int(base.uint(2));
        const qint64 headSize = qint64(base.uint(2));
        // A header size below 7 could not hold the base itself, and it would also keep pos from
        // advancing.
        if (!base.ok() || headSize < 7) {
            facts->damaged = true;
            return;
        }
        HeaderFields h(ReadAt(file, pos, headSize));
        if (h.size() != headSize) {
            facts->damaged = true;
            return;
        }
        h.seek(7);
        // A 4-byte data size follows the base when flag 0x8000 is set, and always for types 0x74
        // and 0x7a. Other blocks have no data to skip.
        qint64 dataSize = (flags & 0x8000) || type == 0x74 || type == 0x7a ? qint64(h.uint(4)) : 0;
        // Type 0x73 is the block that marks the facts valid, and its flags become the archive
        // flags.
        if (type == 0x73) {
            facts->valid = true;
            facts->volume = flags & 0x0001;
            facts->comment = flags & 0x0002;
            facts->locked = flags & 0x0004;
            facts->solid = flags & 0x0008;
            facts->newNumbering = flags & 0x0010;
            facts->signedArchive = flags & 0x0020;
            facts->recovery = flags & 0x0040;
            facts->headerEncrypted = flags & 0x0080;
            facts->firstVolume = flags & 0x0100;
            if (facts->headerEncrypted)
                return;  // everything after the main header is enciphered
        } else if (type == 0x74 || type == 0x7a) {
            RarEntryFacts e;
            // Only the low 32 bits are here; flag 0x0100 adds the high halves of both sizes below.
            qint64 unpacked = qint64(h.uint(4));
            e.hostOS = int(h.uint(1));
            e.crc32 = quint32(h.uint(4));
            e.hasCrc = true;
            h.uint(4);  // DOS time: libarchive converts it already
            e.version = int(h.uint(1));
            e.method = int(h.uint(1));
            const qint64 nameSize = qint64(h.uint(2));
            e.attributes = quint32(h.uint(4));
            // In a file header, flag 0x0100 adds two more 4-byte fields holding the high words.
            // For example, a high word of 1 and a low word of 16 give 4294967312 bytes.
            if (flags & 0x0100) {
                dataSize |= qint64(h.uint(4)) << 32;
                unpacked |= qint64(h.uint(4)) << 32;
            }
            const QByteArray name = h.take(nameSize);
            // dataSize can only be negative when the high word has its top bit set.
            if (!h.ok() || dataSize < 0) {
                facts->damaged = true;
                return;
            }
            if (type == 0x7a) {
                // A service block named CMT holds the archive comment; service blocks are never
                // listed as entries.
                facts->comment = facts->comment || name == "CMT";
            } else {
                e.packedSize = dataSize;
                e.unpackedSize = unpacked;
                e.splitBefore = flags & 0x01;
                e.splitAfter = flags & 0x02;
                e.encrypted = flags & 0x04;
                e.comment = flags & 0x08;
                e.solid = flags & 0x10;
                e.unicodeName = flags & 0x0200;
                // Only the bytes before the first zero byte are kept, so a name followed by a zero
                // and further bytes keeps just its leading part.
                e.storedName = name.left(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'));
                // Bits 5 to 7 choose the dictionary. The value 7 marks a folder, and any other n
                // gives 64 KiB shifted by n, so n = 2 gives 256 KiB.
                const int dictionary = (flags >> 5) & 7;
                e.folder = dictionary == 7;
                e.dictionarySize = e.folder ? 0 : qint64(64 * 1024) << dictionary;
                facts->entries << e;
            }
        } else if (type == 0x7b) {
            // Type 0x7b ends the walk, and its flag 0x0001 tells that another volume follows.
            facts->continues = flags & 0x0001;
            return;
        }
        if (!facts->valid) {
            facts->damaged = true;  // the main header must come first
            return;
        }
        // Compared before it is added: a stored size can be near the largest 64-bit number.
        if (dataSize > end - pos - headSize) {
            facts->damaged = true;
            return;
        }
        // The next header starts right after this block's data.
        pos += headSize + dataSize;
    }
}

// Walks format 5 headers. Each has a 4-byte CRC, then the header size as a variable-length number,
// then that many header bytes beginning with type and flags.
void ReadRar5(QFile& file, qint64 pos, RarVolumeFacts* facts) {
    const qint64 end = file.size();
    for (;;) {
        if (pos == end)
            return;
        // The 10 bytes after the CRC are enough for the longest variable-length number a 64-bit
        // size needs.
        HeaderFields lead(ReadAt(file, pos, 4 + 10));
        lead.uint(4);  // header CRC
        const qint64 headSize = qint64(lead.vint());
        // A size of zero would keep pos from advancing, and a size above the limit is taken as
        // damage instead of being read.
        if (!lead.ok() || headSize <= 0 || headSize > kMaxRar5Header) {
            facts->damaged = true;
            return;
        }
        // headSize counts from after the size field, so the header body starts the CRC length plus
        // the size field's length past pos.
        const qint64 headStart = pos + lead.pos();
        HeaderFields h(ReadAt(file, headStart, headSize));
        if (h.size() != headSize) {
            facts->damaged = true;
            return;
        }
        const int type = int(h.vint());
        const quint64 flags = h.vint();
        // Flags 0x0001 and 0x0002 say whether an extra-area size and a data size are present; when
        // a flag is clear, that size is 0.
        const qint64 extraSize = flags & 0x0001 ? qint64(h.vint()) : 0;
        const qint64 dataSize = flags & 0x0002 ? qint64(h.vint()) : 0;
        if (!h.ok() || extraSize < 0 || extraSize > headSize || dataSize < 0) {
            facts->damaged = true;
            return;
        }
        // Type 1 is the block that marks the facts valid.
        if (type == 1) {
            const quint64 archiveFlags = h.vint();
            facts->valid = true;
            facts->volume = archiveFlags & 0x0001;
            // Without flag 0x0002 there is no volume number, and such a volume is the first. With
            // the flag, the number read below decides, and 0 means the first.
            facts->firstVolume = facts->volume && !(archiveFlags & 0x0002);
            facts->newNumbering = true;
            facts->solid = archiveFlags & 0x0004;
            facts->recovery = archiveFlags & 0x0008;
            facts->locked = archiveFlags & 0x0010;
            if (archiveFlags & 0x0002)
                facts->firstVolume = h.vint() == 0;
        } else if (type == 2 || type == 3) {
            RarEntryFacts e;
            const quint64 fileFlags = h.vint();
            e.unpackedSize = qint64(h.vint());
            e.attributes = quint32(h.vint());
            if (fileFlags & 0x0002)
                h.uint(4);  // modification time: libarchive has it
            if (fileFlags & 0x0004) {
                e.crc32 = quint32(h.uint(4));
                e.hasCrc = true;
            }
            const quint64 compression = h.vint();
            const quint64 host = h.vint();
            const QByteArray name = h.take(qint64(h.vint()));
            // Extra records: size, type, body; type 1 is the file's encryption record.
            h.seek(headSize - extraSize);
            HeaderFields records(h.take(extraSize));
            while (records.ok() && records.pos() < records.size()) {
                const qint64 recordSize = qint64(records.vint());
                const qsizetype recordStart = records.pos();
                // A record that claims more than the area holds ends the records.
                if (recordSize < 0 || recordSize > records.size() - recordStart)
                    break;
                // A record's type follows its size. Seeking to recordStart + recordSize skips
                // whatever body that type has.
                if (records.vint() == 1)
                    e.encrypted = true;
                records.seek(recordStart + recordSize);
            }
            // Reading errors inside the records only end the record loop; only a failure in the
            // header itself marks damage.
            if (!h.ok()) {
                facts->damaged = true;
                return;
            }
            if (type == 3) {
                facts->comment = facts->comment || name == "CMT";
            } else {
                e.packedSize = dataSize;
                e.folder = fileFlags & 0x0001;
                // Example: compression bits 0 to 5 of 0 give version 50, method bits of 3 give
                // 0x33, and dictionary bits of 3 give 128 KiB << 3 = 1 MiB.
                e.version = 50 + int(compression & 0x3f);
                e.solid = compression & 0x40;
                e.method = 0x30 + int((compression >> 7) & 7);
                e.dictionarySize = e.folder ? 0 : qint64(128 * 1024) << ((compression >> 10) & 0xf);
                // Host 0 maps to 2 and host 1 to 3, matching the format 4 numbering; any other
                // value is shifted by 2.
                e.hostOS = host == 0 ? 2 : host == 1 ? 3 : int(host) + 2;
                // The split bits come from the common header flags, not from the file flags.
                e.splitBefore = flags & 0x0008;
                e.splitAfter = flags & 0x0010;
                e.storedName = name;
                e.unicodeName = true;
                facts->entries << e;
            }
        } else if (type == 4) {
            facts->headerEncrypted = true;
            return;
        } else if (type == 5) {
            facts->continues = h.vint() & 0x0001;
            return;
        }
        if (!facts->valid) {
            facts->damaged = true;
            return;
        }
        if (dataSize > end - headStart - headSize) {
            facts->damaged = true;
            return;
        }
        pos = headStart + headSize + dataSize;
    }
}

}  // namespace

// Returns facts with valid false and format 0 when the file cannot be opened, has no signature in
// its first mebibyte, or has a byte after the signature that matches neither format.
RarVolumeFacts ReadRarVolumeFacts(const QString& path) {
    RarVolumeFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray head = file.read(kSfxSearch);
    const qsizetype at = head.indexOf(QByteArrayLiteral("Rar!\x1a\x07"));
    // Both bytes after the six-byte signature must be in the buffer, since format 5 is told apart
    // by two of them.
    if (at < 0 || at + 8 > head.size())
        return facts;
    // A signature after byte 0 means something comes before the archive.
    facts.sfx = at > 0;
    if (head[at + 6] == '\x00') {
        facts.format = 4;
        // The format 4 signature is 7 bytes long, so the first header starts at at + 7; the format
        // 5 signature is 8 bytes long.
        ReadRar4(file, at + 7, &facts);
    } else if (head[at + 6] == '\x01' && head[at + 7] == '\x00') {
        facts.format = 5;
        ReadRar5(file, at + 8, &facts);
    }
    // A volume whose last entry continues in the next one is marked as continued even when no end
    // block says so.
    if (!facts.entries.isEmpty() && facts.entries.last().splitAfter)
        facts.continues = true;
    return facts;
}

// Examples: "x.part09.rar" gives "x.part10.rar", and "x.part99.rar" gives "x.part100.rar", because
// rightJustified pads but never cuts. "X.RAR" gives "X.R00".
QString NextRarVolumeName(const QString& path) {
    static const QRegularExpression partScheme(QStringLiteral("^(.*\\.part)(\\d+)(\\.rar)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression oldScheme(QStringLiteral("^(.*\\.)(rar|[r-z]\\d\\d)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto m = partScheme.match(path); m.hasMatch()) {
        const QString digits = m.captured(2);
        const QString next = QString::number(digits.toLongLong() + 1);
        return m.captured(1) + next.rightJustified(digits.size(), u'0') + m.captured(3);
    }
    if (const auto m = oldScheme.match(path); m.hasMatch()) {
        const QString ext = m.captured(2);
        if (ext.compare(u"rar", Qt::CaseInsensitive) == 0)
            return m.captured(1) + (ext[0].isUpper() ? u"R00" : u"r00");
        // .r99 is followed by .s00, as the archiver numbers them.
        const int number = ext.mid(1).toInt() + 1;
        // Example: "x.r99" gives number 100, so the letter moves on to s and the number wraps,
        // giving "x.s00".
        const QChar letter = number == 100 ? QChar(ext[0].unicode() + 1) : ext[0];
        // After z, or Z, the next letter would be { or [, which this scheme has no name for, so an
        // empty name is returned.
        if (letter == u'{' || letter == u'[')
            return {};
        return m.captured(1) + letter + QString::number(number % 100).rightJustified(2, u'0');
    }
    return {};
}

// Walks the volumes in the order given. An entry joins the previous one only when it is split
// before and the previous one is split after. unpackedSize and the other fields stay those of the
// first part.
QList<RarEntryFacts> MergeSplitEntries(const QList<RarVolumeFacts>& volumes) {
    QList<RarEntryFacts> merged;
    for (const RarVolumeFacts& v : volumes) {
        for (const RarEntryFacts& e : v.entries) {
            if (e.splitBefore && !merged.isEmpty() && merged.last().splitAfter) {
                RarEntryFacts& whole = merged.last();
                whole.packedSize += e.packedSize;
                // Taking over the part's splitAfter lets a third part join as well, and it stays
                // set when the last part is absent.
                whole.splitAfter = e.splitAfter;
                if (e.hasCrc)  // the CRC of the last part covers the whole entry
                    whole.crc32 = e.crc32;
            } else {
                merged << e;
            }
        }
    }
    return merged;
}

}  // namespace ostra::update

/*
 * Builds the archives that the update tests feed to the extractor, plus a few byte helpers.
 * RunTool starts an external archiver in a given folder and waits for it. WriteZip goes through
 * libarchive's ZIP writer one entry at a time, so names and entry kinds land exactly as the test
 * lists them. PatchRar4Entry walks a RAR 4 archive's header blocks in memory, swaps one entry's
 * name and optionally its stored data, then rewrites the CRCs it touched using Crc and PutLe. Le
 * reads up to four little-endian bytes and PutLe writes up to eight.
 */
#include "update/archive_tools.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

namespace ostra::test {

// The tool's error output goes to the test's own stderr. The call waits at most 60 seconds; a
// timeout or a crash both give -1, while any normal exit returns the tool's own code.
int RunTool(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Entries are written in list order with one fixed modification time, so entry times do not depend
// on when the test runs. Folders and links get no data after their header; only File entries carry
// a size and bytes.
void WriteZip(const QString& path, const QList<ZipItem>& items) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, QFile::encodeName(path).constData());
    for (const ZipItem& item : items) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, item.name.constData());
        archive_entry_set_mtime(e, 1700000000, 0);
        if (item.kind == ZipItem::Folder) {
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
        } else if (item.kind == ZipItem::Symlink) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            // A link's target is stored in the header from item.data, so no data block follows it.
            archive_entry_set_symlink(e, item.data.constData());
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, item.data.size());
        }
        archive_write_header(a, e);
        if (item.kind == ZipItem::File)
            archive_write_data(a, item.data.constData(), size_t(item.data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

namespace {

// zlib CRC-32 over the whole buffer, starting from 0; both RAR checksums rewritten below use it.
quint32 Crc(const char* data, qsizetype size) {
    return quint32(crc32(0L, reinterpret_cast<const Bytef*>(data), uInt(size)));
}
// Reads width bytes at offset at as a little-endian number: bytes 0x34 0x12 with width 2 give
// 0x1234.
quint32 Le(const QByteArray& b, qsizetype at, int width) {
    quint32 v = 0;
    for (int i = 0; i < width; ++i) v |= quint32(quint8(b[at + i])) << (8 * i);
    return v;
}
}  // namespace

void PutLe(QByteArray& bytes, qsizetype at, quint64 value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

QByteArray PatchRar4Entry(QByteArray archive, const QByteArray& name, const QByteArray& newName,
                          const QByteArray& newData) {
    qsizetype pos = 7;  // after the marker block
    // Every block starts with a 2-byte CRC, a type byte at +2, 2 bytes of flags at +3 and a 2-byte
    // header size at +5; the loop stops once fewer than those 7 bytes remain.
    while (pos + 7 <= archive.size()) {
        const int type = quint8(archive[pos + 2]);
        const quint32 flags = Le(archive, pos + 3, 2);
        const qsizetype headSize = Le(archive, pos + 5, 2);
        // A 4-byte data size at +7 is read when flag bit 0x8000 is set, and always for a file
        // header (type 0x74); any other block is taken to have no data after its header.
        const qsizetype dataSize =
            (flags & 0x8000) || type == 0x74 ? qsizetype(Le(archive, pos + 7, 4)) : 0;
        if (type == 0x74) {
            // In a file header the name length sits at +26 and the name starts at +32; the
            // comparison is exact, byte for byte.
            const qsizetype nameSize = Le(archive, pos + 26, 2);
            if (archive.mid(pos + 32, nameSize) == name) {
                // Neither the name length field nor headSize is rewritten, which is why both
                // replacements must keep their length.
                archive.replace(pos + 32, nameSize, newName);
                if (!newData.isEmpty()) {
                    archive.replace(pos + headSize, dataSize, newData);
                    // The entry's data CRC-32 sits at +16 and is recomputed over the new content.
                    PutLe(archive, pos + 16, Crc(newData.constData(), newData.size()), 4);
                }
                // The header CRC is the low 16 bits of the CRC-32 taken from the type byte to the
                // header's end. It is written last so that it covers the new name and the new data
                // CRC.
                PutLe(archive, pos, Crc(archive.constData() + pos + 2, headSize - 2) & 0xffff, 2);
                return archive;
            }
        }
        // The next block follows this header and its data: a 50-byte file header with 1000 bytes
        // of data moves pos by 1050.
        pos += headSize + dataSize;
    }
    // An empty result means no entry carried that name.
    return {};
}

QByteArray Sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace ostra::test

/*
 * Builds small PE files and version resources byte by byte. BuildVersionResource nests Block
 * calls, with FixedInfo as the root's value; BuildPeFile places the result after a fixed resource
 * directory in one section at file offset 0x200. Put16 and Put32 write into bytes that already
 * exist, so each buffer is sized first.
 */
#include "support/pe_builder.h"

#include <QtEndian>

namespace ostra::test {
namespace {

void Put16(QByteArray& b, int at, uint16_t v) {
    qToLittleEndian<uint16_t>(v, b.data() + at);
}
void Put32(QByteArray& b, int at, uint32_t v) {
    qToLittleEndian<uint32_t>(v, b.data() + at);
}
void Pad4(QByteArray& b) {
    while (b.size() % 4 != 0) b.append('\0');
}
QByteArray Utf16Z(const QString& text) {
    QByteArray b;
    // Each character becomes two little-endian bytes, then a two-byte terminator: "ab" gives 61 00
    // 62 00 00 00.
    for (QChar c : text) b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return b.append(2, '\0');
}

// One block: header, key, value and children, each on a 32-bit boundary of the block (blocks
// themselves start on one).
QByteArray Block(const QString& key, uint16_t type, const QByteArray& value, uint16_t valueLength,
                 const QList<QByteArray>& children = {}) {
    // The six header bytes stay zero until the body is built; a key "ab" with no value or children
    // makes a 12-byte block.
    QByteArray b(6, '\0');
    b += Utf16Z(key);
    Pad4(b);
    b += value;
    for (const QByteArray& child : children) {
        Pad4(b);
        b += child;
    }
    // The length leaves out padding after the last child, since Pad4 runs only before each child.
    Put16(b, 0, uint16_t(b.size()));
    Put16(b, 2, valueLength);
    Put16(b, 4, type);
    return b;
}

QByteArray FixedInfo(const uint16_t (&v)[4]) {
    QByteArray f(52, '\0');
    Put32(f, 0, 0xFEEF04BD);
    Put32(f, 4, 0x00010000);
    // Each pair of numbers shares a word, the first in the high half, and both words are written
    // twice: {1, 2, 3, 4} gives 0x00010002 and 0x00030004.
    Put32(f, 8, uint32_t(v[0]) << 16 | v[1]);
    Put32(f, 12, uint32_t(v[2]) << 16 | v[3]);
    Put32(f, 16, uint32_t(v[0]) << 16 | v[1]);
    Put32(f, 20, uint32_t(v[2]) << 16 | v[3]);
    Put32(f, 32, 0x00040004);  // VOS_NT_WINDOWS32
    Put32(f, 36, 1);           // VFT_APP
    return f;
}

}  // namespace

QByteArray BuildVersionResource(const VersionResourceSpec& spec) {
    QList<QByteArray> strings;
    for (const auto& [name, value] : spec.strings) {
        const QByteArray text = Utf16Z(value);
        // The value length counts the terminator: "1.0" gives 4, or 8 when lengths are in bytes.
        const int chars = int(value.size()) + 1;
        strings << Block(name, 1, text, uint16_t(spec.stringLengthsInBytes ? 2 * chars : chars));
    }
    QByteArray translation;
    for (uint32_t t : spec.translations) {
        translation.resize(translation.size() + 4);
        Put32(translation, int(translation.size()) - 4, t);
    }
    const QByteArray table = Block(spec.tableKey, 1, {}, 0, strings);
    const QByteArray stringInfo = Block(QStringLiteral("StringFileInfo"), 1, {}, 0, {table});
    const QByteArray var =
        Block(QStringLiteral("Translation"), 0, translation, uint16_t(translation.size()));
    const QByteArray varInfo = Block(QStringLiteral("VarFileInfo"), 1, {}, 0, {var});
    return Block(QStringLiteral("VS_VERSION_INFO"), 0, FixedInfo(spec.fileVersion), 52,
                 {stringInfo, varInfo});
}

PeFile BuildPeFile(const QByteArray& versionResource, bool pe32Plus) {
    constexpr int kNtAt = 0x40;
    constexpr int kSectionRva = 0x1000;
    constexpr int kSectionFileAt = 0x200;
    // For PE32 the optional header is at 0x58, the data directories at 184 and the section table
    // at 312; PE32+ moves the last two to 200 and 328.
    const int optionalSize = pe32Plus ? 240 : 224;
    const int optionalAt = kNtAt + 24;
    const int sectionTableAt = optionalAt + optionalSize;
    const bool hasResource = !versionResource.isEmpty();

    // The resource section: three directories of one entry each, a data entry, the data.
    QByteArray rsrc(0x58, '\0');
    // The directories sit at 0x00, 0x18 and 0x30, each a 16-byte header with a count of one and
    // one 8-byte entry; the high bit on the entries at 0x14 and 0x2C marks a subdirectory, while
    // 0x44 holds the data entry's offset.
    Put16(rsrc, 0x00 + 14, 1);
    Put32(rsrc, 0x10, 16);  // RT_VERSION
    Put32(rsrc, 0x14, 0x80000000u | 0x18);
    Put16(rsrc, 0x18 + 14, 1);
    Put32(rsrc, 0x28, 1);  // VS_VERSION_INFO
    Put32(rsrc, 0x2C, 0x80000000u | 0x30);
    Put16(rsrc, 0x30 + 14, 1);
    Put32(rsrc, 0x40, 0x0804);
    Put32(rsrc, 0x44, 0x48);  // the data entry
    // The data's address is the section's 0x1000 plus 0x58, where versionResource begins.
    Put32(rsrc, 0x48, kSectionRva + 0x58);
    Put32(rsrc, 0x4C, uint32_t(versionResource.size()));
    rsrc += versionResource;

    QByteArray b(kSectionFileAt, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, kNtAt);
    b.replace(kNtAt, 4, QByteArray("PE\0\0", 4));
    Put16(b, kNtAt + 4, pe32Plus ? 0x8664 : 0x14C);
    Put16(b, kNtAt + 6, hasResource ? 1 : 0);
    Put16(b, kNtAt + 20, uint16_t(optionalSize));
    Put16(b, kNtAt + 22, 0x0102);
    Put16(b, optionalAt, pe32Plus ? 0x20B : 0x10B);
    Put32(b, optionalAt + 32, 0x1000);          // SectionAlignment
    Put32(b, optionalAt + 36, 0x200);           // FileAlignment
    Put32(b, optionalAt + 60, kSectionFileAt);  // SizeOfHeaders
    const int directoriesAt = optionalAt + (pe32Plus ? 112 : 96);
    Put32(b, directoriesAt - 4, 16);  // NumberOfRvaAndSizes
    if (hasResource) {
        // The resource directory is the third 8-byte data directory entry.
        Put32(b, directoriesAt + 16, kSectionRva);
        Put32(b, directoriesAt + 20, uint32_t(rsrc.size()));
        b.replace(sectionTableAt, 6, QByteArray(".rsrc\0", 6));
        // Both sizes are rsrc.size(), with no padding to the file alignment, so the file ends
        // where the version resource ends.
        Put32(b, sectionTableAt + 8, uint32_t(rsrc.size()));
        Put32(b, sectionTableAt + 12, kSectionRva);
        Put32(b, sectionTableAt + 16, uint32_t(rsrc.size()));
        Put32(b, sectionTableAt + 20, kSectionFileAt);
        Put32(b, sectionTableAt + 36, 0x40000040);
        b += rsrc;
    }
    // Without a resource section the bytes stop at 0x200, so the last three offsets lie past them.
    return {b,
            kNtAt,
            kNtAt + 6,
            kNtAt + 20,
            sectionTableAt + 16,
            kSectionFileAt + 14,
            kSectionFileAt + 0x4C,
            kSectionFileAt + 0x58};
}

}  // namespace ostra::test

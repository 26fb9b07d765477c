// The launcher's own description and version from the note the build writes into it, and small
// ELF files made here that are cut short or lie about their sizes.
#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include "ostra/build_config.h"
#include "platform/elf_version_note.h"
#include "platform/file_version.h"
#include "support/temp_dir.h"

using namespace ostra::platform;

namespace {

// An ELF64 file: header, one note section holding `notes`, then the section table (a null
// section and the note section).
struct ElfFile {
    // The whole image that BuildElf produced, section table included.
    QByteArray bytes;
    // The note section's contents start right after the 64-byte ELF64 header, so BuildElf puts
    // this offset into the note section's header.
    int noteAt = 64;
    // The offset of the section header table. BuildElf sets it after padding the notes to a
    // multiple of 8, and the tests use it to find the note section's header.
    int tableAt = 0;
};

// Builds one ELF note record: a 12-byte header of name size, descriptor size and type, all
// little-endian, then the name and the descriptor, each padded to 4 bytes. The sizes count the
// unpadded bytes, so a 6-byte name records 6 but takes 8.
QByteArray Note(const QByteArray& name, uint32_t type, const QByteArray& desc) {
    QByteArray n(12, '\0');
    qToLittleEndian<uint32_t>(uint32_t(name.size()), n.data());
    qToLittleEndian<uint32_t>(uint32_t(desc.size()), n.data() + 4);
    qToLittleEndian<uint32_t>(type, n.data() + 8);
    // Pads with (4 - size % 4) % 4 zero bytes: 6 bytes gain 2, and 8 bytes gain 0 because the
    // outer % 4 turns 4 into 0.
    auto padded = [](QByteArray b) { return b.append((4 - b.size() % 4) % 4, '\0'); };
    return n + padded(name) + padded(desc);
}

QByteArray VersionNote(const QByteArray& desc) {
    // The explicit size 6 keeps the trailing NUL of "Ostra" inside the name, and the name size
    // counts it.
    return Note(QByteArray("Ostra", 6), kVersionNoteType, desc);
}

// The layout is the header at 0, the notes at noteAt, padding to 8, then two 64-byte section
// headers. Nothing else in the header is set.
ElfFile BuildElf(const QByteArray& notes) {
    ElfFile elf;
    QByteArray b(64, '\0');
    // The identification bytes are the magic, class 2 (64-bit), data 1 (little-endian) and version
    // 1. The remaining header bytes stay zero.
    b.replace(0, 7,
              QByteArray("\x7f"
                         "ELF\x02\x01\x01",
                         7));
    b += notes;
    // Aligns the section table to 8. For a single version note, 64 + 48 = 112 is already aligned,
    // so no bytes are added.
    b.append((8 - b.size() % 8) % 8, '\0');
    elf.tableAt = int(b.size());
    // e_shoff is at 0x28, e_shentsize at 0x3A and e_shnum at 0x3C, which says two sections.
    qToLittleEndian<uint64_t>(uint64_t(elf.tableAt), b.data() + 0x28);
    qToLittleEndian<uint16_t>(64, b.data() + 0x3A);
    qToLittleEndian<uint16_t>(2, b.data() + 0x3C);
    // Section 0 stays all zero as the null section. Section 1 at +64 gets its type at +4, offset
    // at +24 and size at +32.
    QByteArray table(128, '\0');
    qToLittleEndian<uint32_t>(7, table.data() + 64 + 4);  // SHT_NOTE
    qToLittleEndian<uint64_t>(uint64_t(elf.noteAt), table.data() + 64 + 24);
    qToLittleEndian<uint64_t>(uint64_t(notes.size()), table.data() + 64 + 32);
    elf.bytes = b + table;
    return elf;
}

// QBuffer takes a non-const QByteArray pointer, hence the local copy. The buffer only lives for
// this call, and the result is returned by value.
std::optional<FileVersionTexts> Read(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadElfVersionNote(buffer);
}

// Two NUL-terminated texts, the description and then the version. The explicit length keeps the
// embedded NULs that a NUL-terminated constructor would stop at.
const QByteArray kDesc = QByteArray(
    "游戏登陆器\0"
    "2.1.0.7\0",
    25);

}  // namespace

TEST(ElfVersionNote, TheBuiltLauncherCarriesItsTexts) {
#ifndef OSTRA_HAVE_LAUNCHER
    GTEST_SKIP() << "this build has no ostra-launcher";
#endif
    QString version = QString::fromLatin1(ostra::build::kVersion);
    while (version.count(u'.') < 3) version += QStringLiteral(".0");
    // Reads the real built program through the generic file reader, not through a buffer.
    EXPECT_EQ(ReadFileDescriptionAndVersion(ostra::test::ProgramPath("ostra-launcher")),
              (FileVersionTexts{QStringLiteral("游戏登陆器"), version}));
}

// A GNU note, and an Ostra note of another type (2), come before the version note. Only the Ostra
// name together with kVersionNoteType counts.
TEST(ElfVersionNote, FindsTheNoteAmongOthers) {
    const QByteArray notes = Note(QByteArray("GNU", 4), 3, QByteArray(20, 'x')) +
                             Note(QByteArray("Ostra", 6), 2, QByteArray("a\0b\0", 4)) +
                             VersionNote(kDesc);
    EXPECT_EQ(Read(BuildElf(notes).bytes),
              (FileVersionTexts{QStringLiteral("游戏登陆器"), QStringLiteral("2.1.0.7")}));

    ostra::test::TempDir dir;
    // The same bytes written to disk give the version through FileVersion as well.
    EXPECT_EQ(FileVersion(dir.write("launcher", BuildElf(notes).bytes)), "2.1.0.7");
    // The right descriptor under another name is not accepted.
    EXPECT_FALSE(Read(BuildElf(Note(QByteArray("GNU", 4), 3, kDesc)).bytes)) << "no Ostra note";
    // A descriptor holding only one NUL-terminated text gives nothing.
    EXPECT_FALSE(Read(BuildElf(VersionNote(QByteArray("one text\0", 9))).bytes)) << "one text only";
}

TEST(ElfVersionNote, CutOrLyingFilesGiveNothing) {
    const ElfFile elf = BuildElf(VersionNote(kDesc));
    // The intact file must parse, so that every failure below comes from the damage alone.
    ASSERT_TRUE(Read(elf.bytes));
    // Every prefix shorter than the file is rejected, from the empty one up to one byte short.
    for (qsizetype n = 0; n < elf.bytes.size(); ++n)
        ASSERT_FALSE(Read(elf.bytes.left(n))) << "cut to " << n << " bytes";

    // The note section's header is the second 64-byte entry of the table.
    const int noteSection = elf.tableAt + 64;
    // Each case overwrites `width` bytes at offset `at` with `value`, little-endian, on a fresh
    // copy of the valid file.
    const struct {
        const char* what;
        int at;
        uint64_t value;
        int width;
    } cases[] = {
        {"section table beyond the file", 0x28, 0x7FFFFFFFFFFFFFF0ull, 8},
        {"section count", 0x3C, 0xFFFF, 2},
        {"section count in the first header", 0x3C, 0, 2},
        {"note section size", noteSection + 32, 0xFFFFFFFFFFFFFFF0ull, 8},
        {"note section offset", noteSection + 24, 0xFFFFFFFFFFFFFFF0ull, 8},
        {"note name size", elf.noteAt, 0xFFFFFFF0u, 4},
        {"note descriptor size", elf.noteAt + 4, 0xFFFFFFF0u, 4},
    };
    for (const auto& c : cases) {
        QByteArray bytes = elf.bytes;
        if (c.width == 8)
            qToLittleEndian<uint64_t>(c.value, bytes.data() + c.at);
        else if (c.width == 4)
            qToLittleEndian<uint32_t>(uint32_t(c.value), bytes.data() + c.at);
        else
            qToLittleEndian<uint16_t>(uint16_t(c.value), bytes.data() + c.at);
        EXPECT_FALSE(Read(bytes)) << c.what;
    }
    // The first header's size field counting more sections than there are.
    QByteArray many = elf.bytes;
    // With e_shnum 0, the ELF convention takes the section count from sh_size of section 0 at
    // tableAt + 32. That size is then set far beyond the two entries present.
    qToLittleEndian<uint16_t>(0, many.data() + 0x3C);
    qToLittleEndian<uint64_t>(0xFFFFFFFFFFFFull, many.data() + elf.tableAt + 32);
    EXPECT_FALSE(Read(many));
}

// The header readers behind the archive facts: volume names, and damaged input of every length
// (a cut archive must give fewer facts, never a read out of bounds).
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/archive_tools.h"
#include "update/rar_headers.h"
#include "update/zip_directory.h"

using namespace ostra::update;
using ostra::test::FixturePath;
using ostra::test::ReadFile;
using ostra::test::TempDir;

// Volume names step forward in both RAR naming schemes: a .partN number rises and keeps its digit
// width and letter case (part09 becomes part10), a lone .rar is followed by .r00, and .r99 rolls
// over to .s00. A .z99 name and a name that is not RAR give an empty string.
TEST(RarHeaders, NextVolumeNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"/d/x.part1.rar", "/d/x.part2.rar"},
        {"/d/x.part09.rar", "/d/x.part10.rar"},
        {"/d/X.PART3.RAR", "/d/X.PART4.RAR"},
        {"/d/x.rar", "/d/x.r00"},
        {"/d/x.r00", "/d/x.r01"},
        {"/d/x.r99", "/d/x.s00"},
        {"/d/x.z99", ""},
        {"/d/x.zip", ""},
    };
    for (const auto& [path, next] : cases)
        EXPECT_EQ(NextRarVolumeName(path), QString::fromLatin1(next)) << path;
}

// The three-part fixture is read one volume at a time. The first volume says that more follow and
// the last says that none do.
TEST(RarHeaders, VolumeFacts) {
    OSTRA_NEED_FIXTURES("rar");
    const RarVolumeFacts first = ReadRarVolumeFacts(FixturePath("rar/rar4_multivolume.part1.rar"));
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(first.format, 4);
    EXPECT_TRUE(first.volume);
    EXPECT_TRUE(first.firstVolume);
    EXPECT_TRUE(first.continues);
    const RarVolumeFacts last = ReadRarVolumeFacts(FixturePath("rar/rar4_multivolume.part3.rar"));
    EXPECT_FALSE(last.continues);
    // With only the first volume merged, its single entry is marked as cut after it. With all
    // three merged, the entry is whole and carries a packed size of 20111 bytes.
    const QList<RarEntryFacts> cut = MergeSplitEntries({first});
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut[0].splitAfter);  // its end is in a volume not read
    const RarVolumeFacts middle = ReadRarVolumeFacts(FixturePath("rar/rar4_multivolume.part2.rar"));
    const QList<RarEntryFacts> whole = MergeSplitEntries({first, middle, last});
    ASSERT_EQ(whole.size(), 1);
    EXPECT_FALSE(whole[0].splitAfter);
    EXPECT_EQ(whole[0].packedSize, 20111);

    const RarVolumeFacts solid = ReadRarVolumeFacts(FixturePath("rar/rar5_solid.rar"));
    EXPECT_EQ(solid.format, 5);
    EXPECT_TRUE(solid.solid);
    EXPECT_EQ(solid.entries.size(), 7);
    EXPECT_FALSE(solid.damaged);
}

// Every field sits at its place in the zip64 layout. The zip64 end record at 0 holds an entry
// count at 32, a directory size at 40 and a directory offset at 48. The locator's own offset stays
// zero, so it points back at byte 0. The classic record at 76 carries the 0xffff and 0xffffffff
// markers that send the reader on to zip64.
TEST(ArchiveHeaders, Zip64PlacesNearTheLimitAreRefused) {
    // A zip64 end record whose directory size and offset are the largest 64-bit numbers, its
    // locator, and the classic end record that sends the reader to them.
    QByteArray zip(56 + 20 + 22, '\0');
    // Writes `value` little-endian, low byte first. For example, put(86, 0xffff, 2) sets bytes 86
    // and 87 to 0xff.
    auto put = [&](int at, quint64 value, int width) {
        for (int i = 0; i < width; ++i) zip[at + i] = char(value >> (8 * i));
    };
    put(0, 0x06064b50, 4);
    put(32, 1, 8);
    put(40, 0x7fffffffffffffff, 8);
    put(48, 0x7fffffffffffffff, 8);
    put(56, 0x07064b50, 4);
    put(76, 0x06054b50, 4);
    put(86, 0xffff, 2);
    put(88, 0xffffffff, 4);
    put(92, 0xffffffff, 4);
    TempDir dir;
    EXPECT_FALSE(ReadZipDirectory(dir.write("zip64.zip", zip)).has_value());
}

TEST(ArchiveHeaders, EveryTruncationIsReadSafely) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    for (const char* name :
         {"rar4_folders_symlink.rar", "rar5_solid.rar", "rar5_symlink_dir.rar"}) {
        const QByteArray whole = ReadFile(FixturePath(QStringLiteral("rar/") + name));
        const qsizetype expected =
            ReadRarVolumeFacts(FixturePath(QStringLiteral("rar/") + name)).entries.size();
        // Each prefix of the file, from empty up to one byte short, is written and read again. It
        // may list fewer entries than the whole file, but never more.
        for (qsizetype size = 0; size < whole.size(); ++size) {
            const RarVolumeFacts facts = ReadRarVolumeFacts(dir.write("cut.rar", whole.left(size)));
            EXPECT_LE(facts.entries.size(), expected);
        }
    }
    dir.write("src/a.txt", "aaaa");
    dir.write("src/b/c.txt", "cccc");
    // Run from inside src, zip stores three entries: a.txt, the folder b/ and b/c.txt.
    ASSERT_EQ(ostra::test::RunTool("zip", {"-q", "-r", "../x.zip", "."}, dir.file("src")), 0);
    const QByteArray zip = ReadFile(dir.file("x.zip"));
    ASSERT_TRUE(ReadZipDirectory(dir.file("x.zip")).has_value());
    EXPECT_EQ(ReadZipDirectory(dir.file("x.zip"))->size(), 3);
    // Each cut copy must either be refused or list at most the three entries.
    for (qsizetype size = 0; size < zip.size(); ++size) {
        const auto entries = ReadZipDirectory(dir.write("cut.zip", zip.left(size)));
        EXPECT_TRUE(!entries || entries->size() <= 3);
    }
}

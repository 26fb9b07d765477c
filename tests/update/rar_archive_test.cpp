// TRAR on the RAR fixtures (real archives from the RAR archiver) and on hostile copies of one.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/archive_tools.h"
#include "update/rar_archive.h"

using namespace ostra::update;
using ostra::test::FixturePath;
using ostra::test::ReadFile;
using ostra::test::TempDir;

namespace {

// Resolves a fixture name inside the rar/ fixture folder.
QString Rar(const char* name) {
    return FixturePath(QStringLiteral("rar/") + QLatin1String(name));
}

// The three arguments of one fOnError call, kept in the order the calls arrived.
struct Error {
    int code;
    TRAROperation operation;
    QString detail;
};

// A TRAR that records what its handlers are told.
struct Recorder {
    // The handlers set below capture this, so a Recorder has to stay where it was built: if it
    // were copied, the copy's handlers would still fill the original's lists.
    TRAR rar;
    QList<TRARFileItem> items;
    QList<Error> errors;
    // One line per fOnFileProcessed call, with result and operation kept as plain numbers, so a
    // test names them as digits, for example "b.txt 22 2".
    QStringList processed;  // "name result operation"
    Recorder() {
        rar.fOnListFile = [this](const TRARFileItem& item) { items << item; };
        rar.fOnError = [this](int code, TRAROperation op, const QString& detail) {
            errors << Error{code, op, detail};
        };
        rar.fOnFileProcessed = [this](const QString& name, int result, int operation) {
            processed << QStringLiteral("%1 %2 %3").arg(name).arg(result).arg(operation);
        };
    }
    // The Unicode names, in the order fOnListFile reported them.
    QStringList names() const {
        QStringList out;
        for (const auto& i : items) out << i.FileNameW;
        return out;
    }
};

bool IsLink(const QString& path) {
    return QFileInfo(path).isSymLink();
}

}  // namespace

TEST(RarArchive, ListsEntriesWithTheirFacts) {
    OSTRA_NEED_FIXTURES("rar");
    Recorder r;
    // Listing happens inside OpenFile, so every fOnListFile call has arrived by the time it
    // returns.
    ASSERT_TRUE(r.rar.OpenFile(Rar("rar4_folders_symlink.rar")));
    EXPECT_EQ(r.names(),
              (QStringList{"test.txt", "testlink", "testdir/test.txt", "testdir", "testemptydir"}));
    const TRARFileItem& first = r.items[0];
    EXPECT_EQ(first.FileName, QByteArray("test.txt"));
    EXPECT_EQ(first.UnCompressedSize, 20);
    EXPECT_EQ(first.CompressedSize, 20);  // stored
    EXPECT_EQ(first.HostOS, "Unix");
    EXPECT_EQ(first.CRC32, "bec8a242");
    EXPECT_EQ(first.CompressionStrength, 0x30);
    EXPECT_EQ(first.ArchiverVersion, 20);
    EXPECT_FALSE(first.Folder);
    EXPECT_TRUE(r.items[3].Folder);

    const TRARArchiveInformation& info = r.rar.ArchiveInformation();
    EXPECT_TRUE(info.fOpened);
    // Five entries are listed; taking away the folders testdir and testemptydir leaves 3.
    EXPECT_EQ(info.fTotalFiles, 3);  // folders are not counted
    EXPECT_EQ(info.fUnCompressedSize, 40);
    EXPECT_FALSE(info.fMultiVolume);
    EXPECT_FALSE(info.fSolid);
    // The later tests call Extract on this closed state, so Extract opens the archive again
    // itself.
    EXPECT_FALSE(r.rar.isArchiveOpen());  // closed after listing
    EXPECT_TRUE(r.errors.isEmpty());

    // The solid fixture reports seven entries and major version 5.
    Recorder solid;
    ASSERT_TRUE(solid.rar.OpenFile(Rar("rar5_solid.rar")));
    EXPECT_EQ(solid.items.size(), 7);
    EXPECT_TRUE(solid.rar.ArchiveInformation().fSolid);
    EXPECT_EQ(solid.rar.ArchiveInformation().fArchiverMajorVersion, 5);
}

TEST(RarArchive, RestoresFoldersOrExtractsFlat) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    Recorder r;
    ASSERT_TRUE(r.rar.OpenFile(Rar("rar4_folders_symlink.rar")));
    // true keeps the stored folder paths, and the link comes back as a symbolic link.
    ASSERT_TRUE(r.rar.Extract(dir.file("tree"), true));
    EXPECT_EQ(ReadFile(dir.file("tree/test.txt")), "test text document\r\n");
    EXPECT_EQ(ReadFile(dir.file("tree/testdir/test.txt")), "test text document\r\n");
    EXPECT_TRUE(QDir(dir.file("tree/testemptydir")).exists());
    ASSERT_TRUE(IsLink(dir.file("tree/testlink")));
    // symLinkTarget gives an absolute path, so the target is compared with the extracted file's
    // full path.
    EXPECT_EQ(QFile::symLinkTarget(dir.file("tree/testlink")), dir.file("tree/test.txt"));

    // Flat: both test.txt land on one name; the second finds the first and is skipped.
    Recorder flat;
    ASSERT_TRUE(flat.rar.OpenFile(Rar("rar4_folders_symlink.rar")));
    // false drops the folder part of each name, so testdir/test.txt maps onto test.txt and no
    // folders are made.
    ASSERT_TRUE(flat.rar.Extract(dir.file("flat"), false));
    EXPECT_EQ(
        QDir(dir.file("flat")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        (QStringList{"test.txt", "testlink"}));
    // The second test.txt is still reported, with result 0 and operation 0, although nothing was
    // written for it.
    EXPECT_TRUE(flat.processed.contains("testdir/test.txt 0 0"));
}

TEST(RarArchive, ExistingFilesAreKeptUnlessTheReplaceHandlerSaysSo) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    // A 4-byte file stands where the first entry would go; with no fOnReplace set it has to
    // survive.
    dir.write("out/test.txt", "mine");
    Recorder r;
    ASSERT_TRUE(r.rar.OpenFile(Rar("rar4_folders_symlink.rar")));
    ASSERT_TRUE(r.rar.Extract(dir.file("out"), true));
    EXPECT_EQ(ReadFile(dir.file("out/test.txt")), "mine");
    EXPECT_TRUE(r.processed.contains("test.txt 0 0"));

    QList<TRARReplaceData> asked;
    r.rar.fOnReplace = [&](const TRARReplaceData& existing, const TRARReplaceData& incoming,
                           TRARReplaceAction& action) {
        // Each question appends two records: the file on disk first, then the archive entry.
        asked << existing << incoming;
        action = rrOverwrite;
    };
    // The name list limits this run to test.txt, so the handler runs once and asked holds exactly
    // 2 records.
    ASSERT_TRUE(r.rar.Extract(dir.file("out"), true, {"test.txt"}));
    EXPECT_EQ(ReadFile(dir.file("out/test.txt")), "test text document\r\n");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].FileName, dir.file("out/test.txt"));
    // Size 4 is the length of "mine"; the incoming 20 is the entry's uncompressed size seen in the
    // listing.
    EXPECT_EQ(asked[0].Size, 4);
    EXPECT_EQ(asked[1].FileName, "test.txt");
    EXPECT_EQ(asked[1].Size, 20);

    // Cancel stops the whole extraction at that entry.
    dir.write("cancel/test.txt", "mine");
    // Cancel at test.txt, the first entry, ends the run before testdir is reached.
    r.rar.fOnReplace = [](const TRARReplaceData&, const TRARReplaceData&, TRARReplaceAction& a) {
        a = rrCancel;
    };
    // The result is not checked, only what is left on disk.
    r.rar.Extract(dir.file("cancel"), true);
    EXPECT_EQ(ReadFile(dir.file("cancel/test.txt")), "mine");
    EXPECT_FALSE(QFileInfo::exists(dir.file("cancel/testdir")));
}

TEST(RarArchive, NameListAndMasksSelectEntries) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    Recorder r;
    ASSERT_TRUE(r.rar.OpenFile(Rar("rar5_solid.rar")));
    // A plain name and a mask share one list; *3.BIN still selects test3.bin, so masks match
    // regardless of letter case.
    ASSERT_TRUE(r.rar.Extract(dir.path(), true, {"test.bin", "*3.BIN"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"test.bin", "test3.bin"}));
    EXPECT_EQ(ostra::test::Sha256Hex(ReadFile(dir.file("test3.bin"))),
              "5e621f2b6ce8fed758c3df8221f994eda55d1e432c7cc4349c34a30ec2e1c43d");
}

TEST(RarArchive, EntriesLeavingTheDestinationAreRefusedAndTheRestExtracted) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    const QByteArray original = ReadFile(Rar("rar4_folders_symlink.rar"));
    // One entry renamed to climb out, and the link pointed out of the folder.
    QByteArray hostile = ostra::test::PatchRar4Entry(original, "test.txt", "../t.txt");
    // The same helper with a fourth argument: the name stays and the link target becomes ../../zz.
    hostile = ostra::test::PatchRar4Entry(hostile, "testlink", "testlink", "../../zz");
    // The test stops here if the helper returned no bytes.
    ASSERT_FALSE(hostile.isEmpty());
    const QString path = dir.write("hostile.rar", hostile);

    Recorder r;
    ASSERT_TRUE(r.rar.OpenFile(path));
    // Listing passes the hostile name through unchanged; the refusal happens only during
    // extraction.
    EXPECT_EQ(r.names().first(), "../t.txt");
    // Extract reports failure but carries on, so the safe testdir/test.txt is still written.
    EXPECT_FALSE(r.rar.Extract(dir.file("dest"), true));
    // ../t.txt taken from dest would resolve to dir/t.txt.
    EXPECT_FALSE(QFileInfo::exists(dir.file("t.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("dest/testlink")));
    EXPECT_EQ(ReadFile(dir.file("dest/testdir/test.txt")), "test text document\r\n");
    ASSERT_EQ(r.errors.size(), 2);
    for (const Error& e : r.errors) {
        EXPECT_EQ(e.code, rar_code::kUnsafeEntry);
        EXPECT_EQ(e.operation, roExtract);
    }
    // Each detail starts with the refused entry's name followed by ": ", in the order the entries
    // were met.
    EXPECT_TRUE(r.errors[0].detail.startsWith("../t.txt: "));
    EXPECT_TRUE(r.errors[1].detail.startsWith("testlink: "));
}

TEST(RarArchive, LinksInTheDestinationAreNotFollowedOut) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    QDir().mkpath(dir.file("outside"));
    QDir().mkpath(dir.file("dest"));
    // dest/testdir is a link to a folder beside dest, so writing testdir/test.txt through it would
    // land in outside.
    QFile::link(dir.file("outside"), dir.file("dest/testdir"));
    Recorder r;
    ASSERT_TRUE(r.rar.OpenFile(Rar("rar4_folders_symlink.rar")));
    EXPECT_FALSE(r.rar.Extract(dir.file("dest"), true));
    EXPECT_FALSE(QFileInfo::exists(dir.file("outside/test.txt")));
    // Entries that do not pass through the link are still extracted.
    EXPECT_TRUE(QFileInfo::exists(dir.file("dest/test.txt")));
    ASSERT_FALSE(r.errors.isEmpty());
    EXPECT_EQ(r.errors[0].code, rar_code::kUnsafeEntry);
}

TEST(RarArchive, EncryptedEntriesFailAndTheOthersAreExtracted) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    Recorder r;
    ASSERT_TRUE(r.rar.OpenFile(Rar("rar4_encrypted.rar")));
    ASSERT_EQ(r.items.size(), 4);
    EXPECT_FALSE(r.items[0].Encrypted);
    EXPECT_TRUE(r.items[1].Encrypted);
    EXPECT_TRUE(r.rar.ArchiveInformation().fEncryption);

    // The encrypted entries fail, so Extract returns false, while the plain ones are written.
    EXPECT_FALSE(r.rar.Extract(dir.path(), true));
    EXPECT_EQ(ReadFile(dir.file("a.txt")), "This is from a.txt");
    EXPECT_EQ(ReadFile(dir.file("c.txt")), "This is from c.txt");
    EXPECT_FALSE(QFileInfo::exists(dir.file("b.txt")));  // no garbage left behind
    EXPECT_FALSE(QFileInfo::exists(dir.file("d.txt")));
    EXPECT_TRUE(r.processed.contains("b.txt 22 2"));
    EXPECT_TRUE(r.processed.contains("d.txt 22 2"));
}

TEST(RarArchive, DamagedArchiveFailsAndLeavesNoPartialFile) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    dir.write("out/test", "kept");
    Recorder r;
    // The listing breaks off inside OpenFile: at most one entry gets through, and the last error
    // is tagged roListFiles.
    EXPECT_FALSE(r.rar.OpenFile(Rar("rar4_truncated.rar")));
    EXPECT_LE(r.items.size(), 1);
    ASSERT_FALSE(r.errors.isEmpty());
    EXPECT_EQ(r.errors.last().operation, roListFiles);

    // Overwrite is allowed, so only the failed read itself can leave out/test intact.
    r.rar.fOnReplace = [](const TRARReplaceData&, const TRARReplaceData&, TRARReplaceAction& a) {
        a = rrOverwrite;
    };
    EXPECT_FALSE(r.rar.Extract(dir.file("out"), true));
    EXPECT_EQ(ReadFile(dir.file("out/test")), "kept");
    // Hidden is in the filter so a leftover dot-file would count too; only the original test may
    // remain.
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"test"});

    Recorder notRar;
    // Text that is not RAR fails at opening with exactly one error.
    EXPECT_FALSE(notRar.rar.OpenFile(dir.write("x.rar", "not an archive at all")));
    ASSERT_EQ(notRar.errors.size(), 1);
    EXPECT_EQ(notRar.errors[0].code, rar_code::kUnknownFormat);
    EXPECT_EQ(notRar.errors[0].operation, roOpenArchive);
    Recorder missing;
    EXPECT_FALSE(missing.rar.OpenFile(dir.file("none.rar")));
    // value(0) yields a default Error instead of failing outright if no error was reported.
    EXPECT_EQ(missing.errors.value(0).code, rar_code::kEOpen);
}

TEST(RarArchive, MultivolumeArchiveIsReadAcrossItsVolumes) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("rar4_multivolume.part%1.rar").arg(i);
        // The parts are copied so that the rename below leaves the fixtures untouched.
        QFile::copy(Rar(name.toLatin1()), dir.file(name));
    }
    Recorder r;
    QStringList volumes;
    // Keeps only the file name of each volume switched to.
    r.rar.fOnVolumeChanged = [&](const QString& v) { volumes << QFileInfo(v).fileName(); };
    ASSERT_TRUE(r.rar.OpenFile(dir.file("rar4_multivolume.part1.rar")));
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].UnCompressedSize, 20111);
    EXPECT_EQ(r.items[0].CompressedSize, 20111);  // stored, the three parts summed
    EXPECT_TRUE(r.rar.ArchiveInformation().fMultiVolume);

    // Cleared so that only the switches made during extraction count.
    volumes.clear();
    ASSERT_TRUE(r.rar.Extract(dir.file("out"), true));
    EXPECT_EQ(ostra::test::Sha256Hex(ReadFile(dir.file("out/LibarchiveAddingTest.html"))),
              "ee16390e87152d7dec632ae2b37566da6135966e46b5166e6f40a1c827fa61ad");
    // Extraction begins in part1, so only the two later volumes count as switches.
    EXPECT_EQ(volumes, (QStringList{"rar4_multivolume.part2.rar", "rar4_multivolume.part3.rar"}));

    // The last volume under another name: a listing stops; extraction asks for it.
    QFile::rename(dir.file("rar4_multivolume.part3.rar"), dir.file("last.rar"));
    Recorder gap;
    // With part3 absent, the entry stored across the volumes is never listed and OpenFile fails
    // with kEOpen.
    EXPECT_FALSE(gap.rar.OpenFile(dir.file("rar4_multivolume.part1.rar")));
    EXPECT_TRUE(gap.items.isEmpty());
    EXPECT_EQ(gap.errors.value(0).code, rar_code::kEOpen);

    QStringList asked;
    // The handler receives the expected path, writes the real one into answer and returns true to
    // continue.
    gap.rar.fOnNextVolumeRequired = [&](const QString& missing, QString& answer) {
        asked << QFileInfo(missing).fileName();
        answer = dir.file("last.rar");
        return true;
    };
    ASSERT_TRUE(gap.rar.Extract(dir.file("again"), true));
    // It is asked once, for the missing part3 name; part2 is found without asking.
    EXPECT_EQ(asked, QStringList{"rar4_multivolume.part3.rar"});
    EXPECT_EQ(QFileInfo(dir.file("again/LibarchiveAddingTest.html")).size(), 20111);

    // Without an answer the entry fails and nothing partial is left.
    Recorder none;
    // OpenFile fails here as it did for gap; its result is ignored because Extract is what is
    // checked.
    none.rar.OpenFile(dir.file("rar4_multivolume.part1.rar"));
    EXPECT_FALSE(none.rar.Extract(dir.file("none"), true));
    EXPECT_FALSE(QFileInfo::exists(dir.file("none/LibarchiveAddingTest.html")));
    EXPECT_EQ(none.errors.last().code, rar_code::kEOpen);
}

TEST(RarArchive, UnicodeNamesAndLinks) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    Recorder r;
    ASSERT_TRUE(r.rar.OpenFile(Rar("rar4_unicode_japanese.rar")));
    // FileNameW holds the decoded Unicode name, folder path included.
    EXPECT_EQ(r.items.value(0).FileNameW,
              QStringLiteral("表だよ/新しいフォルダ/新規テキスト ドキュメント.txt"));
    ASSERT_TRUE(r.rar.Extract(dir.file("ja"), true));
    EXPECT_EQ(ReadFile(dir.file("ja/表だよ/漢字長いファイル名long-filename-in-漢字.txt")), "kanji");
    EXPECT_EQ(ReadFile(dir.file("ja/表だよ/ファイル")), "kanji");  // through the link
    EXPECT_EQ(ReadFile(dir.file("ja/abcdefghijklmnopqrsテスト.txt")), "aaaaaaaaaaaaaaa\n");

    Recorder links;
    ASSERT_TRUE(links.rar.OpenFile(Rar("rar5_unicode_links.rar")));
    ASSERT_TRUE(links.rar.Extract(dir.file("emoji"), true));
    EXPECT_EQ(ReadFile(dir.file("emoji/👋🌎.txt")), "Hello, world!");
    EXPECT_EQ(ReadFile(dir.file("emoji/Ⓗⓐⓡⓓ Ⓛⓘⓝⓚ.txt")), "Hello, world!");  // a copy
    // That entry is written as a regular file with the same text, not as a link.
    EXPECT_FALSE(IsLink(dir.file("emoji/Ⓗⓐⓡⓓ Ⓛⓘⓝⓚ.txt")));
    EXPECT_TRUE(IsLink(dir.file("emoji/𝒮𝓎𝓂𝒷𝑜𝓁𝒾𝒸 𝐿𝒾𝓃𝓀.txt")));

    Recorder dirs;
    ASSERT_TRUE(dirs.rar.OpenFile(Rar("rar5_symlink_dir.rar")));
    ASSERT_TRUE(dirs.rar.Extract(dir.file("dirs"), true));
    // A link to a folder is restored as a link, and the folder itself as a real directory.
    EXPECT_TRUE(IsLink(dir.file("dirs/dirlink")));
    EXPECT_TRUE(QFileInfo(dir.file("dirs/dir")).isDir());
}

TEST(RarArchive, ProgressCountsBytesAndAbortStops) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    Recorder r;
    ASSERT_TRUE(r.rar.OpenFile(Rar("rar5_solid.rar")));
    QList<TRARProgressInfo> steps;
    r.rar.fOnProcess = [&](const TRARProgressInfo& p) { steps << p; };
    ASSERT_TRUE(r.rar.Extract(dir.file("all"), true));
    ASSERT_FALSE(steps.isEmpty());
    // 1200 + 6 * 4096 = 25776 bytes, and done equals total in the last report, so that report
    // comes once the whole archive is processed.
    EXPECT_EQ(steps.last().ArchiveSizeDone, 1200 + 6 * 4096);
    EXPECT_EQ(steps.last().ArchiveSizeTotal, 1200 + 6 * 4096);
    EXPECT_EQ(steps.last().FileBytesDone, steps.last().FileBytesTotal);
    EXPECT_EQ(steps.last().FileName, "test6.bin");

    // Abort is called from inside the first progress report, within Extract's own callback.
    r.rar.fOnProcess = [&](const TRARProgressInfo&) { r.rar.Abort(); };
    EXPECT_FALSE(r.rar.Extract(dir.file("stopped"), true));
    // Hidden is in the filter, so not even a dot-file may be left in the stopped folder.
    EXPECT_TRUE(QDir(dir.file("stopped")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

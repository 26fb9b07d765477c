// UnZipArchive on archives made by zip and bsdtar, and on hostile ones written directly.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ansi_text.h"
#include "support/temp_dir.h"
#include "update/archive_tools.h"
#include "update/zip_extract.h"

using namespace ostra::update;
using ostra::test::ReadFile;
using ostra::test::RunTool;
using ostra::test::TempDir;
using ostra::test::ZipItem;

namespace {

// A package folder "src" in `dir` with a file in a sub-folder, zipped by Info-ZIP.
// Random bytes, so that the deflated entry stays as big as the data.
QByteArray Incompressible(qsizetype size) {
    // Uninitialized skips zero-filling, since every byte is overwritten just below.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so archive sizes and cut points repeat.
    QRandomGenerator generator(42);
    for (char& c : bytes) c = char(generator.generate());
    return bytes;
}

// The default 300000 random bytes keep map.bin large after deflate. That lets its percent rise in
// several steps, and lets a later test cut the archive inside it.
QString MakePackage(const TempDir& dir, const QByteArray& big = Incompressible(300000)) {
    dir.write("src/Game.exe", "program");
    dir.write("src/data/map.bin", big);
    dir.write("src/README", "no extension");
    // Only the owner-execute bit marks Game.exe executable. The isExecutable check after unpacking
    // then shows that the stored attributes were applied.
    QFile::setPermissions(dir.file("src/Game.exe"), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadGroup);
    // zip runs inside src with ".", so entry names are relative: Game.exe, data/, data/map.bin and
    // README.
    EXPECT_EQ(RunTool("zip", {"-q", "-r", "../package.zip", "."}, dir.file("src")), 0);
    return dir.file("package.zip");
}

}  // namespace

TEST(UnZip, DefaultAndTwoAndAHalfDClientsBothGetTheWholePackage) {
    TempDir dir;
    const QString zip = MakePackage(dir);
    for (const char* gameType : {"vn", "vn25D"}) {
        const QString dest = dir.file(QStringLiteral("game-") + gameType);
        // "vn" and "vn25D" differ in extractAll, yet each must unpack every entry of this package.
        const UnZipReport report = UnZipArchive(zip, dest, UnZipOptionsForGameType(gameType));
        EXPECT_TRUE(report.ok()) << gameType << report.error.toStdString();
        EXPECT_EQ(ReadFile(dest + "/Game.exe"), "program");
        EXPECT_EQ(ReadFile(dest + "/data/map.bin").size(), 300000);
        EXPECT_EQ(ReadFile(dest + "/README"), "no extension");
        EXPECT_TRUE(QFileInfo(dest + "/Game.exe").isExecutable());  // stored attributes kept
    }
    EXPECT_FALSE(UnZipOptionsForGameType("vn").extractAll);
    EXPECT_TRUE(UnZipOptionsForGameType("vn25D").extractAll);
}

TEST(UnZip, PercentProgressPerEntry) {
    TempDir dir;
    const QString zip = MakePackage(dir);
    QList<int> percents;
    const UnZipReport report =
        UnZipArchive(zip, dir.file("out"), {}, [&](int p) { percents << p; });
    ASSERT_TRUE(report.ok());
    // Four entries: three files plus the "data/" folder entry. Each reports 0 once and 100 once,
    // giving four of each.
    EXPECT_EQ(report.extracted, 4);  // three files and the data folder
    EXPECT_EQ(percents.count(0), 4);
    EXPECT_EQ(percents.count(100), 4);
    // The 300 KB entry is written in blocks, so its percent rises in steps in between.
    EXPECT_GT(percents.size(), 8);
    for (int p : percents) EXPECT_TRUE(p >= 0 && p <= 100);
}

TEST(UnZip, ExistingFilesAreReplacedButADamagedEntryKeepsThem) {
    TempDir dir;
    const QString zip = MakePackage(dir);
    dir.write("out/Game.exe", "old program");
    // Unpacking over an existing file replaces its contents.
    ASSERT_TRUE(UnZipArchive(zip, dir.file("out"), {}).ok());
    EXPECT_EQ(ReadFile(dir.file("out/Game.exe")), "program");

    // Cut the archive in the middle of the big entry: that entry fails, the old file stays.
    QByteArray bytes = ReadFile(zip);
    dir.write("cut.zip", bytes.left(bytes.size() / 2));
    dir.write("old/data/map.bin", "old map");
    const UnZipReport cut =
        UnZipArchive(dir.file("cut.zip"), dir.file("old"), {.extractAll = true});
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(ReadFile(dir.file("old/data/map.bin")), "old map");
    // Hidden files are listed too, so a leftover temporary file beside map.bin would fail this
    // check.
    EXPECT_TRUE(QDir(dir.file("old/data")).entryList(QDir::Files | QDir::Hidden) ==
                QStringList{"map.bin"});

    // dir.write returns the path it wrote. A local-header signature followed by junk must fail
    // with a non-empty error.
    const UnZipReport junk =
        UnZipArchive(dir.write("junk.zip", "PK\x03\x04 junk"), dir.file("j"), {});
    EXPECT_FALSE(junk.ok());
    EXPECT_FALSE(junk.error.isEmpty());
    // An archive that does not exist is reported as never opened.
    EXPECT_FALSE(UnZipArchive(dir.file("missing.zip"), dir.file("m"), {}).opened);
}

TEST(UnZip, ZipSlipAndLinksOutAreRefusedTheRestExtracted) {
    TempDir dir;
    const QString zip = dir.file("evil.zip");
    ostra::test::WriteZip(zip, {
                                   {"good.txt", "fine"},
                                   {"../evil.txt", "escaped"},
                                   {"sub/../../evil2.txt", "escaped"},
                                   {"/tmp/ostra-absolute.txt", "absolute"},
                                   {"..\\evil3.txt", "escaped"},
                                   {"up", "..", ZipItem::Symlink},
                                   {"up/evil4.txt", "through the link"},
                                   {"abs", "/etc", ZipItem::Symlink},
                                   {"inner", "good.txt", ZipItem::Symlink},
                                   {"last.txt", "after"},
                               });
    const UnZipReport report = UnZipArchive(zip, dir.file("dest"), {.extractAll = true});
    EXPECT_FALSE(report.ok());
    EXPECT_TRUE(report.opened);
    // Six entries are refused: the four names that climb out or are absolute, plus the links to
    // ".." and "/etc". "inner", "up/evil4.txt" and the plain files pass.
    EXPECT_EQ(report.refused.size(), 6) << report.refused.join('\n').toStdString();
    // Refusals are reported in archive order as "name: reason".
    EXPECT_TRUE(report.refused[0].startsWith("../evil.txt: "));
    EXPECT_EQ(ReadFile(dir.file("dest/good.txt")), "fine");
    EXPECT_EQ(ReadFile(dir.file("dest/last.txt")), "after");
    // A link whose target stays inside dest is created, and reading it gives good.txt's contents.
    EXPECT_EQ(ReadFile(dir.file("dest/inner")), "fine");
    EXPECT_FALSE(QFileInfo::exists(dir.file("evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("evil2.txt")));
    // The refused link leaves "up" free, so the next entry makes it a folder of its own.
    EXPECT_EQ(ReadFile(dir.file("dest/up/evil4.txt")), "through the link");
    EXPECT_FALSE(QFileInfo::exists("/tmp/ostra-absolute.txt"));
    EXPECT_FALSE(QFileInfo(dir.file("dest/up")).isSymLink());
    EXPECT_FALSE(QFileInfo(dir.file("dest/abs")).isSymLink());
}

TEST(UnZip, BsdtarLinkPointingOutIsRefused) {
    TempDir dir;
    dir.write("src/a.txt", "a");
    // The relative target climbs two folders above the link's place, so after unpacking it would
    // point outside dest.
    QFile::link("../../outside", dir.file("src/link"));
    ASSERT_EQ(RunTool("bsdtar", {"--format", "zip", "-cf", "../links.zip", "a.txt", "link"},
                      dir.file("src")),
              0);
    // Even with default options, the outward link is refused and the plain file is still
    // extracted.
    const UnZipReport report = UnZipArchive(dir.file("links.zip"), dir.file("dest"), {});
    ASSERT_EQ(report.refused.size(), 1);
    EXPECT_TRUE(report.refused[0].startsWith("link: "));
    EXPECT_EQ(ReadFile(dir.file("dest/a.txt")), "a");
}

TEST(UnZip, EncryptedEntriesFail) {
    TempDir dir;
    dir.write("src/secret.txt", "secret");
    ASSERT_EQ(RunTool("zip", {"-q", "-P", "pw", "../enc.zip", "secret.txt"}, dir.file("src")), 0);
    // The encrypted entry cannot be read, so the existing file must stay untouched.
    dir.write("dest/secret.txt", "kept");
    const UnZipReport report = UnZipArchive(dir.file("enc.zip"), dir.file("dest"), {});
    EXPECT_FALSE(report.ok());
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_EQ(ReadFile(dir.file("dest/secret.txt")), "kept");
}

TEST(UnZip, UnicodeNamesInUtf8AndInTheAnsiCodePage) {
    TempDir dir;
    // One name in UTF-8, one whose bytes on disk (and so in the archive) are the ANSI code page,
    // as Windows archivers store them.
    const QString chinese = QStringLiteral("游戏数据");
    dir.write(QStringLiteral("src/") + chinese + QStringLiteral("/说明.txt"), "utf8");
    // ToAnsi gives the name's bytes in the ANSI code page. std::ofstream writes those raw bytes as
    // the file name, so Qt's name encoding cannot convert them first.
    const QByteArray ansiName = ostra::platform::ToAnsi(QStringLiteral("登陆器.ini"));
    std::ofstream(QFile::encodeName(dir.file("src/")).toStdString() + ansiName.toStdString())
        << "ansi";
    ASSERT_EQ(RunTool("zip", {"-q", "-r", "../names.zip", "."}, dir.file("src")), 0);
    const UnZipReport report = UnZipArchive(dir.file("names.zip"), dir.file("dest"), {});
    ASSERT_TRUE(report.ok()) << report.failed.join('\n').toStdString()
                             << report.error.toStdString();
    EXPECT_EQ(ReadFile(dir.file("dest/") + chinese + QStringLiteral("/说明.txt")), "utf8");
    // The ANSI-coded name in the archive must come back as the same Unicode name.
    EXPECT_EQ(ReadFile(dir.file("dest/登陆器.ini")), "ansi");
}

// What a hostile or unlucky package meets: a ZIP directory beyond the bound, an entry that
// brings more than it declares, a FIFO entry, and a disk that fills up part-way.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/fault_support.h"
#include "support/temp_dir.h"
#include "update/archive_reader.h"
#include "update/archive_tools.h"
#include "update/entry_writer.h"
#include "update/zip_directory.h"
#include "update/zip_extract.h"

using namespace ostra::update;
using ostra::test::PutLe;
using ostra::test::ReadFile;
using ostra::test::RunTool;
using ostra::test::TempDir;
using ostra::test::ZipItem;

namespace {

// Every central-directory header of `zip`, patched by `patch` (given the header's offset).
void PatchDirectory(const QString& zip, const std::function<void(QByteArray&, qsizetype)>& patch) {
    QByteArray bytes = ReadFile(zip);
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 4))
        patch(bytes, at);
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Incompressible(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : bytes) c = char(generator.generate());
    return bytes;
}

}  // namespace

TEST(ArchiveLimits, ADirectoryBeyondTheBoundIsNotRead) {
    TempDir dir;
    // A sparse file of 70 MiB whose end record declares a 65 MiB directory right before it.
    const QString zip = dir.file("huge-directory.zip");
    const qint64 fileSize = qint64(70) << 20, directory = qint64(65) << 20;
    QByteArray end(22, '\0');
    end.replace(0, 4, "PK\x05\x06");
    PutLe(end, 8, 1, 2);
    PutLe(end, 10, 1, 2);
    PutLe(end, 12, quint64(directory), 4);
    PutLe(end, 16, quint64(fileSize - 22 - directory), 4);
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(fileSize - 22));
    ASSERT_TRUE(file.seek(fileSize - 22));
    file.write(end);
    file.close();

    EXPECT_EQ(ZipDirectorySize(zip), directory);
    EXPECT_FALSE(ReadZipDirectory(zip));
    const UnZipReport report = UnZipArchive(zip, dir.file("dest"), {.extractAll = true});
    EXPECT_FALSE(report.opened);
    EXPECT_TRUE(report.error.contains("larger than 64 MiB")) << report.error.toStdString();
    const ZipListing listing = ListZipArchive(zip);
    EXPECT_FALSE(listing.opened);
    EXPECT_FALSE(listing.error.isEmpty());
}

TEST(ArchiveLimits, AnEntryThatBringsMoreThanItDeclaresIsStoppedAndRemoved) {
    for (const char* method : {"-0", "-6"}) {  // stored and deflated
        SCOPED_TRACE(method);
        TempDir dir;
        dir.write("src/bomb.txt", QByteArray(200000, 'a'));
        dir.write("src/after.txt", "after");
        ASSERT_EQ(
            RunTool("zip", {"-q", method, "../bomb.zip", "bomb.txt", "after.txt"}, dir.file("src")),
            0);
        // Declare 10 bytes for the 200000 that come, in the local and the central header.
        QByteArray bytes = ReadFile(dir.file("bomb.zip"));
        PutLe(bytes, 22, 10, 4);
        const QString zip = dir.write("bomb.zip", bytes);
        PatchDirectory(zip, [](QByteArray& b, qsizetype at) {
            if (b.mid(at + 46, 8) == "bomb.txt")
                PutLe(b, at + 24, 10, 4);
        });
        dir.write("dest/bomb.txt", "old");
        const UnZipReport report = UnZipArchive(zip, dir.file("dest"), {.extractAll = true});
        ASSERT_EQ(report.failed.size(), 1) << report.failed.join('\n').toStdString();
        EXPECT_TRUE(report.failed[0].startsWith("bomb.txt: ")) << report.failed[0].toStdString();
        // Stored data is cut by our own check; inflated data libarchive already measures.
        if (QByteArray(method) == "-0")
            EXPECT_EQ(report.failed[0], "bomb.txt: more data than the 10 bytes it declares");
        EXPECT_EQ(ReadFile(dir.file("dest/bomb.txt")), "old");
        EXPECT_EQ(ReadFile(dir.file("dest/after.txt")), "after");
        EXPECT_EQ(QDir(dir.file("dest")).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"after.txt", "bomb.txt"}));
    }
}

TEST(ArchiveLimits, AFifoEntryIsRefused) {
    TempDir dir;
    // The RAR reader hands out a stored FIFO as one; the writer refuses it.
    ArchiveReader unused(ArchiveKind::Zip);
    ArchiveEntry fifo;
    fifo.name = "pipe";
    fifo.type = ArchiveEntry::Type::Other;
    QString why;
    ASSERT_TRUE(QDir().mkpath(dir.file("dest")));
    EXPECT_EQ(WriteEntry(unused, fifo, {dir.file("dest"), {"pipe"}, {}}, {}, &why),
              WriteResult::Refused);
    EXPECT_FALSE(why.isEmpty());
    // The ZIP reader turns a stored FIFO mode into a plain file; never a FIFO on disk.
    const QString zip = dir.file("fifo.zip");
    ostra::test::WriteZip(zip, {{"pipe", ""}, {"file.txt", "text"}});
    PatchDirectory(zip, [](QByteArray& b, qsizetype at) {
        if (b.mid(at + 46, 4) == "pipe")
            PutLe(b, at + 38, quint64(010644) << 16, 4);
    });
    UnZipArchive(zip, dir.file("dest"), {.extractAll = true});
    struct stat st {};
    if (::lstat(QFile::encodeName(dir.file("dest/pipe")).constData(), &st) == 0)
        EXPECT_FALSE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(ReadFile(dir.file("dest/file.txt")), "text");
}

TEST(ArchiveLimits, AFullDiskStopsTheUnpackWithAClearError) {
    TempDir dir;
    const QString zip = dir.file("big.zip");
    ostra::test::WriteZip(zip, {{"big.bin", Incompressible(3 << 20)}, {"small.txt", "small"}});
    dir.write("dest/big.bin", "old");
    UnZipReport report;
    {
        ostra::test::DiskFull full(1 << 20);
        report = UnZipArchive(zip, dir.file("dest"), {.extractAll = true});
    }
    EXPECT_TRUE(report.error.startsWith("the disk is full: ")) << report.error.toStdString();
    EXPECT_EQ(ReadFile(dir.file("dest/big.bin")), "old");
    EXPECT_FALSE(QFileInfo::exists(dir.file("dest/small.txt")));  // nothing after it is tried
    EXPECT_EQ(QDir(dir.file("dest")).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
}

// Bounds a package meets before anything of it is written: the end record is the one whose
// comment reaches the file's end (a signature inside the comment does not count), a directory of
// unknown size is refused, and so are an entry that unpacks beyond 1:1000 and a total beyond the
// free space.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/archive_tools.h"
#include "update/zip_directory.h"
#include "update/zip_extract.h"

using namespace ostra::update;
using ostra::test::PutLe;
using ostra::test::ReadFile;
using ostra::test::TempDir;
using ostra::test::ZipItem;

namespace {

// Gives the archive's end record `comment` (the archive has none before).
void SetComment(const QString& zip, const QByteArray& comment) {
    QByteArray bytes = ReadFile(zip);
    ASSERT_TRUE(bytes.right(22).startsWith("PK\x05\x06"));
    PutLe(bytes, bytes.size() - 2, quint64(comment.size()), 2);
    bytes += comment;
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

int FilesIn(const QString& folder) {
    return int(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

TEST(ZipBounds, ASignatureInTheCommentDoesNotPassTheDirectoryBound) {
    TempDir dir;
    // A sparse 70 MiB file whose end record declares a 65 MiB directory, and a comment that
    // ends in a signature with too little after it to be read as a record.
    const QString zip = dir.file("bomb.zip");
    const qint64 fileSize = qint64(70) << 20, directory = qint64(65) << 20;
    const QByteArray comment(
        "note PK\x05\x06"
        "abc",
        12);
    QByteArray end(22, '\0');
    end.replace(0, 4, "PK\x05\x06");
    PutLe(end, 8, 1, 2);
    PutLe(end, 10, 1, 2);
    PutLe(end, 12, quint64(directory), 4);
    PutLe(end, 16, quint64(fileSize - 22 - directory), 4);
    PutLe(end, 20, quint64(comment.size()), 2);
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(fileSize - 22));
    ASSERT_TRUE(file.seek(fileSize - 22));
    file.write(end + comment);
    file.close();

    EXPECT_EQ(ZipDirectorySize(zip), directory);
    const UnZipReport report = UnZipArchive(zip, dir.file("dest"), {.extractAll = true});
    EXPECT_FALSE(report.opened);
    EXPECT_TRUE(report.error.contains("larger than 64 MiB")) << report.error.toStdString();
}

TEST(ZipBounds, TheEndRecordIsTheOneWhoseCommentReachesTheEnd) {
    struct Case {
        const char* what;
        QByteArray comment;
        QByteArray trailer;  // bytes after the comment, not counted by any record
        bool readable;
    };
    // A whole false record inside the comment: 22 bytes that declare another directory, with
    // a comment length of its own that does not reach the end.
    QByteArray fake(22, '\0');
    fake.replace(0, 4, "PK\x05\x06");
    PutLe(fake, 8, 1, 2);
    PutLe(fake, 10, 1, 2);
    PutLe(fake, 12, 46, 4);
    PutLe(fake, 20, 3, 2);
    const Case cases[] = {
        {"plain comment", "made by the operator", {}, true},
        {"signature at the comment's end",
         QByteArray("x PK\x05\x06"
                    "abc",
                    9),
         {},
         true},
        // Another reader could take it for the end and unpack what was never checked.
        {"a whole false record in the comment", "x" + fake, {}, false},
        {"bytes after the comment", "c", "trailing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString zip = dir.file("p.zip");
        ostra::test::WriteZip(zip, {{"data/map.txt", "map"}, {"Game.exe", "program"}});
        const std::optional<qint64> size = ZipDirectorySize(zip);
        ASSERT_TRUE(size);
        SetComment(zip, c.comment);
        if (!c.trailer.isEmpty()) {
            QFile file(zip);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(c.trailer);
        }
        const UnZipReport report = UnZipArchive(zip, dir.file("dest"), {.extractAll = true});
        if (c.readable) {
            EXPECT_EQ(ZipDirectorySize(zip), size);
            EXPECT_TRUE(report.ok()) << report.error.toStdString();
            EXPECT_EQ(ReadFile(dir.file("dest/data/map.txt")), "map");
        } else {
            // No single record that ends the file: the directory's size is unknown, and it is not
            // read.
            EXPECT_FALSE(ZipDirectorySize(zip));
            EXPECT_FALSE(report.opened);
            EXPECT_EQ(FilesIn(dir.file("dest")), 0);
        }
    }
}

TEST(ZipBounds, RatioAndTotalAreRefusedBeforeAnythingIsWritten) {
    const QByteArray zeros(2 << 20, '\0');
    const QByteArray text =
        QByteArray("a line of an ordinary data file, 0123456789\n").repeated(50000);
    struct Case {
        const char* what;
        QList<ZipItem> items;
        qint64 declaredSize;  // > 0: the last entry's directory size is made this
        qint64 freeSpace;     // -1: the file system's
        bool refused;
    };
    const Case cases[] = {
        {"ordinary text of 2 MiB", {{"a.txt", text}}, 0, -1, false},
        {"a small entry may compress beyond the ratio",
         {{"z.bin", QByteArray(1 << 20, '\0')}},
         0,
         -1,
         false},
        {"an entry of more than 1 MiB beyond 1:1000",
         {{"a.txt", "a"}, {"bomb.bin", zeros}},
         qint64(2) << 30,
         -1,
         true},
        {"more than the free space", {{"a.txt", text}, {"b.txt", text}}, 0, 3 << 20, true},
        {"just within the free space", {{"a.txt", text}}, 0, text.size(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString zip = dir.file("p.zip");
        ostra::test::WriteZip(zip, c.items);
        if (c.declaredSize > 0) {
            // The directory is what the bounds read; a bomb declares what it unpacks to.
            QByteArray bytes = ReadFile(zip);
            const qsizetype at = bytes.lastIndexOf("PK\x01\x02");
            ASSERT_GE(at, 0);
            PutLe(bytes, at + 24, quint64(c.declaredSize), 4);
            QFile file(zip);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        UnZipOptions options;
        options.extractAll = true;
        if (c.freeSpace >= 0)
            options.freeSpace = [&c](const QString&) { return c.freeSpace; };
        const UnZipReport report = UnZipArchive(zip, dir.file("dest"), options);
        EXPECT_EQ(!report.error.isEmpty(), c.refused) << report.error.toStdString();
        if (c.refused)
            EXPECT_EQ(FilesIn(dir.file("dest")), 0);
        else
            EXPECT_TRUE(report.ok());
    }
}

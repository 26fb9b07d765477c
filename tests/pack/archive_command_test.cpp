// ostra-pack archive on real archives: the JSON listing, extraction and the exit codes.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "pack/pack_cli.h"
#include "support/temp_dir.h"

using ostra::test::FixturePath;
using ostra::test::ReadFile;
using ostra::test::TempDir;

namespace {

// Holds the exit code, stderr as received, and each non-empty stdout line parsed as its own JSON
// object, in output order.
struct Outcome {
    int code;
    QList<QJsonObject> lines;
    QByteArray err;
};

Outcome Archive(const QStringList& args) {
    const ostra::test::PackRun result = ostra::test::RunPackCommand(QStringList{"archive"} + args);
    Outcome run{result.code, {}, result.err};
    // Splitting on the newline leaves an empty piece after the final newline, and the empty check
    // drops it, so lines.size() counts only real records. A line that is not a JSON object becomes
    // an empty object rather than failing here.
    for (const QByteArray& line : result.out.split('\n')) {
        if (!line.isEmpty())
            run.lines << QJsonDocument::fromJson(line).object();
    }
    return run;
}

QString Rar(const char* name) {
    return FixturePath(QStringLiteral("rar/") + QLatin1String(name));
}

// A zip made by Info-ZIP from a folder, under a name that does not say what it is.
QString MakeZip(const TempDir& dir) {
    // 5000 identical bytes compress well, which is what lets the listing test expect packedSize
    // below size for this entry.
    dir.write("src/data/map.bin", QByteArray(5000, 'm'));
    dir.write("src/Game.exe", "program");
    QProcess zip;
    // Zipping "." from inside src keeps src itself out of the entry names, so they come out as
    // Game.exe, data/ and data/map.bin, with a folder entry for data.
    zip.setWorkingDirectory(dir.file("src"));
    zip.start("zip", {"-q", "-r", "../package.dat", "."});
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value. If zip fails, the caller goes on and fails on the missing file.
    EXPECT_TRUE(zip.waitForFinished());
    return dir.file("package.dat");
}

}  // namespace

TEST(PackArchive, ListsRarAndZipByContent) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    const QString renamed = dir.file("kit.zip");  // a RAR archive behind a ZIP name
    QFile::copy(Rar("rar4_encrypted.rar"), renamed);
    Outcome rar = Archive({"list", renamed});
    EXPECT_EQ(rar.code, 0) << rar.err.toStdString();
    // ASSERT stops the test before lines[1] is read if the count is not four.
    ASSERT_EQ(rar.lines.size(), 4);
    const QJsonObject b = rar.lines[1];
    EXPECT_EQ(b["name"], "b.txt");
    EXPECT_EQ(b["size"], 18);
    EXPECT_GT(b["packedSize"].toInt(), 0);
    EXPECT_EQ(b["folder"], false);
    EXPECT_EQ(b["encrypted"], true);

    Outcome zip = Archive({"list", MakeZip(dir)});
    EXPECT_EQ(zip.code, 0);
    QStringList names;
    for (const QJsonObject& line : zip.lines) names << line["name"].toString();
    // Sorting makes the comparison independent of the order the entries sit in the archive.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Game.exe", "data/", "data/map.bin"}));
    for (const QJsonObject& line : zip.lines) {
        if (line["name"] == "data/map.bin") {
            EXPECT_EQ(line["size"].toInt(), 5000);
            EXPECT_LT(line["packedSize"].toInt(), 5000);  // deflated
        }
        // Only the folder entry, whose name ends in a slash, may report folder as true.
        EXPECT_EQ(line["folder"].toBool(), line["name"] == "data/");
    }
}

TEST(PackArchive, ExtractReportsAndExitCodes) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    Outcome zip = Archive({"extract", MakeZip(dir), dir.file("z")});
    EXPECT_EQ(zip.code, 0);
    // The last line is the summary; 3 covers every entry of the zip, the data/ folder entry
    // included.
    EXPECT_EQ(zip.lines.last()["extracted"].toInt(), 3);
    EXPECT_EQ(ReadFile(dir.file("z/Game.exe")), "program");

    Outcome flat =
        Archive({"extract", Rar("rar4_folders_symlink.rar"), dir.file("flat"), "--flat"});
    EXPECT_EQ(flat.code, 0) << flat.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file("flat/test.txt")));
    // With --flat the file lands directly in the destination and the archive's folder is not
    // recreated.
    EXPECT_FALSE(QFileInfo::exists(dir.file("flat/testdir")));

    // Encrypted entries fail: 1, with the others extracted.
    Outcome enc = Archive({"extract", Rar("rar4_encrypted.rar"), dir.file("enc")});
    EXPECT_EQ(enc.code, 1);
    // Of the four entries, two come out and two fail. A partial failure gives 1; 2 is kept for
    // input that cannot be used at all or a wrong invocation.
    EXPECT_EQ(enc.lines.last()["extracted"].toInt(), 2);
    EXPECT_EQ(enc.lines.last()["failed"].toInt(), 2);

    Outcome cut = Archive({"extract", Rar("rar4_truncated.rar"), dir.file("cut")});
    EXPECT_EQ(cut.code, 1);

    // Each of these exits 2: a file that is not an archive, a missing file, --flat on a zip
    // (accepted above for the RAR), list with no path, and an unknown subcommand.
    EXPECT_EQ(Archive({"extract", dir.write("x.rar", "plain text"), dir.file("x")}).code, 2);
    EXPECT_EQ(Archive({"list", dir.file("missing.zip")}).code, 2);
    EXPECT_EQ(Archive({"extract", MakeZip(dir), dir.file("f"), "--flat"}).code, 2);
    EXPECT_EQ(Archive({"list"}).code, 2);
    EXPECT_EQ(Archive({"unpack", "x"}).code, 2);
}

TEST(PackArchive, UnsafeEntriesAreRefusedAsTheLauncherDoes) {
    TempDir dir;
    // bsdtar keeps "../" names only when told to (-P); the entry escapes the archive's folder.
    dir.write("work/inside.txt", "in");
    dir.write("escape.txt", "out");
    QProcess tar;
    tar.setWorkingDirectory(dir.file("work"));
    tar.start("bsdtar",
              {"-P", "--format", "zip", "-cf", "../evil.zip", "inside.txt", "../escape.txt"});
    ASSERT_TRUE(tar.waitForFinished());
    ASSERT_EQ(tar.exitCode(), 0);

    // The destination is nested one level inside dest, so an entry climbing one folder up would
    // land in dest, which the last check looks at.
    Outcome run = Archive({"extract", dir.file("evil.zip"), dir.file("dest/deeper")});
    EXPECT_EQ(run.code, 1);
    // Refused entries are counted apart from extracted ones, and one refusal is enough to give
    // exit code 1.
    EXPECT_EQ(run.lines.last()["refused"].toInt(), 1);
    EXPECT_EQ(run.lines.last()["extracted"].toInt(), 1);
    EXPECT_TRUE(run.err.contains("refused ../escape.txt"));
    EXPECT_EQ(ReadFile(dir.file("dest/deeper/inside.txt")), "in");
    EXPECT_FALSE(QFileInfo::exists(dir.file("dest/escape.txt")));
}

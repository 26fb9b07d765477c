// One queued file: transfer passes that resume where the last broke off, the unpack and its one
// retry, served by the reference file service, whose answers can break off part-way.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "devserver/file_service_server.h"
#include "devserver/http_server.h"
#include "support/temp_dir.h"
#include "update/archive_tools.h"
#include "update/download_file.h"
#include "update/download_support.h"

using namespace ostra;
using namespace ostra::update;
using test::ReadFile;
using test::TempDir;

namespace {

// Counts the unpack passes.
class CountingFile : public TDownLoadFile {
  public:
    // Counts the call and leaves the unpack to the base class, so each case can check how often
    // DownLoad tried to unpack.
    bool UnZipFile(const QString& archive, const QString& dest) override {
        ++unzips;
        return TDownLoadFile::UnZipFile(archive, dest);
    }
    int unzips = 0;
};

// Random bytes: the package stays as big as its content, so the cut falls inside it.
QByteArray Program() {
    // Seed 7 fixes the sequence, so every call returns the same bytes and the unpacked Game.exe
    // can be compared with a fresh Program().
    QByteArray bytes(40000, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : bytes) c = char(generator.generate());
    return bytes;
}

// One HTTP server with the file service registered on it. It serves good.zip and broken.zip, which
// is 40000 'z' bytes and no archive at all.
struct Served {
    TempDir dir;
    devserver::FileService files{dir.file("www")};
    devserver::HttpServer http;
    Served() {
        QDir().mkpath(dir.file("www"));
        test::MakeZip(dir, dir.file("www/good.zip"),
                      {{"Game.exe", Program()}, {"data/map.bin", "map"}});
        dir.write("www/broken.zip", QByteArray(40000, 'z'));
        // The service is registered before Start, which must return a positive value.
        files.Register(http.server());
        EXPECT_GT(http.Start(), 0);
    }
    // Points the file at the served name and the game folder, creating that folder because the
    // unpack writes into it.
    void Prepare(TDownLoadFile& file, const QString& name) {
        file.FFileType = ftZip;
        file.FFileName = name;
        file.FFullName = dir.file("game/" + name);
        file.FFilePath = dir.file("game/");
        file.FUrl = http.base() + "/" + name;
        file.FGameType = "vn";
        QDir().mkpath(dir.file("game"));
    }
};

}  // namespace

// Each break cuts the answer at 10000 times its number. At most two transfer passes are made, and
// a failed unpack is retried only by spending the second pass, so one break on broken.zip leaves
// no room for a retry.
TEST(DownLoadFile, PassesAndUnpackRetry) {
    struct Case {
        const char* name;
        const char* archive;
        int breaks;  // the file breaks off at 10000, then at 20000
        bool finished;
        int passes;
        int unzips;
    };
    const Case cases[] = {
        {"one pass", "good.zip", 0, true, 1, 1},
        {"resumed once", "good.zip", 1, true, 2, 1},
        {"broken off twice", "good.zip", 2, false, 2, 0},
        {"unpack failure retried once", "broken.zip", 0, false, 2, 2},
        {"no retry after two transfer passes", "broken.zip", 1, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Served s;
        for (int i = 1; i <= c.breaks; ++i)
            s.files.AddBreak(QStringLiteral("/") + c.archive, 10000 * i);
        CountingFile file;
        s.Prepare(file, c.archive);
        file.DownLoad();
        EXPECT_EQ(file.FFinish, c.finished);
        EXPECT_EQ(file.FDownLoadCount, c.passes);
        EXPECT_EQ(file.unzips, c.unzips);
        const QStringList log = s.files.Log();
        // The first request always asks from byte 0.
        EXPECT_EQ(log.first(), QStringLiteral("/%1 bytes=0-").arg(c.archive));
        if (c.breaks == 1) {  // the second pass asks for the rest of the partial file
            EXPECT_EQ(log.last(), QStringLiteral("/%1 bytes=10000-").arg(c.archive));
        }
        if (c.finished) {
            EXPECT_EQ(ReadFile(s.dir.file("game/Game.exe")), Program());
            EXPECT_EQ(ReadFile(s.dir.file("game/data/map.bin")), "map");
            // A finished file ends on the unpack step.
            EXPECT_EQ(file.FDownLoadStep, dUnZipFile);
        }
    }
}

// A missing file throws before any pass is counted, so FDownLoadCount stays 0.
TEST(DownLoadFile, NoUsableAnswerLeavesAtOnce) {
    Served s;
    CountingFile file;
    s.Prepare(file, "missing.zip");
    EXPECT_THROW(file.DownLoad(), std::runtime_error);
    EXPECT_EQ(file.FDownLoadCount, 0);
    EXPECT_FALSE(file.FFinish);

    CountingFile stopped;
    s.Prepare(stopped, "good.zip");
    // Stopping before DownLoad means good.zip is never requested.
    stopped.Stop();
    stopped.DownLoad();
    EXPECT_TRUE(s.files.Log().filter("good.zip").isEmpty());
}

// WriteZip stores "../evil.txt" as given. The unpack reports failure yet still writes ok.txt, and
// nothing lands beside the game folder.
TEST(DownLoadFile, EntriesLeavingTheGameFolderAreRefused) {
    TempDir dir;
    test::WriteZip(dir.file("evil.zip"), {{"../evil.txt", "x"}, {"ok.txt", "fine"}});
    TDownLoadFile file;
    file.FGameType = "vn25D";
    EXPECT_FALSE(file.UnZipFile(dir.file("evil.zip"), dir.file("game")));
    EXPECT_FALSE(QFile::exists(dir.file("evil.txt")));
    EXPECT_EQ(ReadFile(dir.file("game/ok.txt")), "fine");
}

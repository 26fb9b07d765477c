// Faults while the client's packages come in: nginx stopped in the middle of a transfer, the disk
// filling up or a folder that cannot take the files while a ZIP or RAR archive is unpacked. The
// transfer resumes once the server is back; an unpack that fails leaves the old files whole and
// no part-written file behind; the run's last status line says which file failed.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "devserver/nginx_server.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/http_download.h"
#include "support/fault_support.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "update/archive_tools.h"
#include "update/download_manager.h"
#include "update/download_support.h"
#include "update/rar_archive.h"
#include "update/zip_extract.h"

using namespace ostra;
using namespace ostra::update;
using test::ReadFile;
using test::TempDir;

namespace {

using test::kGreen;
using test::kRed;
using test::Noise;

// Files an unpack left half-written (the writer's temporary files), anywhere below `folder`.
QStringList Parts(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/.ostra-")))
            found << path;
    }
    return found;
}

// A game folder fed by nginx: a full package of `packageFiles` and no published version.
struct Site {
    TempDir dir;
    devserver::NginxServer nginx{dir.file("www")};
    platform::QtHttpClient http;
    platform::SystemClock clock;
    test::RecordingView view;
    test::RecordingPrompt prompt;

    explicit Site(const QMap<QString, QByteArray>& packageFiles) {
        QDir().mkpath(dir.file("game"));
        test::MakeZip(dir, dir.file("www/mod_devo.zip"), packageFiles);
    }
    TDownManagerServices Services() {
        return {[this]() -> view::ILauncherView& { return view; }, &prompt, &http, &clock,
                [this] {
                    TDownRunInputs in;
                    in.winURL = nginx.base() + "/";
                    in.gameDir = dir.file("game/");
                    in.gameType = "vn";
                    return in;
                }};
    }
};

}  // namespace

TEST(DownloadFaults, NginxStoppedMidTransferResumesWhenItIsBack) {
    OSTRA_REQUIRE_NGINX();
    TempDir dir;
    // Far more than nginx sends at this rate while a busy machine keeps the test from running
    // for a few seconds: the transfer is still under way when nginx goes.
    const QByteArray content = Noise(16 << 20);
    dir.write("www/big.bin", content);
    devserver::NginxServer nginx(dir.file("www"));
    nginx.SetRateLimit(256 * 1024);
    ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();
    const QUrl url(nginx.base() + "/big.bin");
    const QString path = dir.file("big.bin");

    qint64 received = 0;
    platform::DownloadEvents events;
    events.data = [&](qint64 block) {
        received += block;
        if (received >= 64 * 1024 && nginx.port() > 0)
            nginx.Stop();
    };
    platform::DownloadOptions options;
    options.resume = true;
    const platform::DownloadResult broken = platform::DownloadToFile(url, path, options, events);
    EXPECT_EQ(broken.outcome, platform::DownloadOutcome::Interrupted) << broken.error.toStdString();
    const qint64 kept = QFileInfo(path).size();
    EXPECT_GE(kept, 64 * 1024);
    EXPECT_LT(kept, content.size());

    // Down: nothing to resume from yet, and the part stays as it is.
    EXPECT_EQ(platform::DownloadToFile(url, path, options).outcome,
              platform::DownloadOutcome::Failed);
    EXPECT_EQ(QFileInfo(path).size(), kept);

    // Back on the same address: the rest is asked for and the file is whole.
    nginx.SetRateLimit(0);
    ASSERT_TRUE(nginx.Restart()) << nginx.error().toStdString();
    const platform::DownloadResult resumed = platform::DownloadToFile(url, path, options);
    EXPECT_TRUE(resumed.complete()) << resumed.error.toStdString();
    EXPECT_EQ(resumed.written, content.size() - kept);
    EXPECT_EQ(ReadFile(path), content);
    EXPECT_FALSE(nginx.AccessLog().filter(QStringLiteral("bytes=%1- 206").arg(kept)).isEmpty());
}

TEST(DownloadFaults, NginxStoppedMidRunEndsTheRunWithTheFileNamed) {
    OSTRA_REQUIRE_NGINX();
    Site site({{"Game.exe", "full"}, {"data/noise.bin", Noise(1 << 20)}});
    site.nginx.SetRateLimit(256 * 1024);
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    TDownManager manager(site.Services());
    manager.OpenDown(false);
    // The main thread goes on while the worker downloads: the display shows the progress.
    ASSERT_TRUE(test::WaitUntil([&] {
        return QFileInfo(site.dir.file("game/mod_devo.zip")).size() >= 64 * 1024 &&
               !site.view.statusLines.isEmpty() &&
               site.view.statusLines.last().startsWith("正在下载 mod_devo.zip");
    }));
    site.nginx.Stop();
    ASSERT_TRUE(test::RunToTheEnd(manager));
    // Why follows in the player's words (拒绝连接, 连接超时, ...).
    EXPECT_TRUE(site.view.statusLines.last().startsWith("更新失败：mod_devo.zip"))
        << site.view.statusLines.last().toStdString();
    EXPECT_EQ(site.view.labelColour, kRed);
    EXPECT_FALSE(QFile::exists(site.dir.file("game/Game.exe")));
    EXPECT_TRUE(site.view.treeEnabled);

    // Back again: the next run brings the client in.
    site.nginx.SetRateLimit(0);
    ASSERT_TRUE(site.nginx.Restart()) << site.nginx.error().toStdString();
    manager.OpenDown(false);
    ASSERT_TRUE(test::RunToTheEnd(manager));
    EXPECT_EQ(site.view.statusLines.last(), "更新完成...");
    EXPECT_EQ(site.view.labelColour, kGreen);
    EXPECT_EQ(ReadFile(site.dir.file("game/Game.exe")), "full");
}

TEST(DownloadFaults, UnpackingOntoAFullDiskOrIntoABlockedFolderFailsCleanly) {
    OSTRA_REQUIRE_NGINX();
    // Zeros pack small: the package comes in whole, its big entry does not fit.
    Site site({{"Game.exe", "full"}, {"data/map.bin", QByteArray(512 * 1024, '\0')}});
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    site.dir.write("game/data/map.bin", "the old map");
    TDownManager manager(site.Services());
    {
        test::DiskFull full(64 * 1024);
        manager.OpenDown(false);
        ASSERT_TRUE(test::RunToTheEnd(manager));
    }
    // Why follows in the player's words (拒绝连接, 连接超时, ...).
    EXPECT_TRUE(site.view.statusLines.last().startsWith("更新失败：mod_devo.zip"))
        << site.view.statusLines.last().toStdString();
    EXPECT_EQ(site.view.labelColour, kRed);
    EXPECT_EQ(ReadFile(site.dir.file("game/data/map.bin")), "the old map");
    EXPECT_EQ(Parts(site.dir.path()), QStringList());

    // A file where the package's folder goes: refused for root as for anyone.
    QDir(site.dir.file("game/data")).removeRecursively();
    site.dir.write("game/data", "in the way");
    QFile::remove(site.dir.file("game/Game.exe"));
    manager.OpenDown(false);
    ASSERT_TRUE(test::RunToTheEnd(manager));
    // Why follows in the player's words (拒绝连接, 连接超时, ...).
    EXPECT_TRUE(site.view.statusLines.last().startsWith("更新失败：mod_devo.zip"))
        << site.view.statusLines.last().toStdString();
    EXPECT_EQ(ReadFile(site.dir.file("game/data")), "in the way");
    EXPECT_EQ(Parts(site.dir.path()), QStringList());

    // With the room and the folder back, the same package goes in.
    QFile::remove(site.dir.file("game/data"));
    manager.OpenDown(false, true);
    ASSERT_TRUE(test::RunToTheEnd(manager));
    EXPECT_EQ(site.view.statusLines.last(), "更新完成...");
    EXPECT_EQ(QFileInfo(site.dir.file("game/data/map.bin")).size(), 512 * 1024);
}

TEST(DownloadFaults, RarUnpackOntoAFullDiskLeavesNoPart) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    for (int part = 1; part <= 3; ++part) {
        const QString name = QStringLiteral("rar/rar4_multivolume.part%1.rar").arg(part);
        const QByteArray bytes = ReadFile(test::FixturePath(name));
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        dir.write(name.mid(4), bytes);
    }
    const QString archive = dir.file("rar4_multivolume.part1.rar");
    const QString dest = dir.file("out");
    QList<int> codes;
    {
        TRAR rar;
        rar.fOnFileProcessed = [&](const QString&, int result, int) { codes << result; };
        ASSERT_TRUE(rar.OpenFile(archive));
        test::DiskFull full(4096);
        EXPECT_FALSE(rar.Extract(dest, true));
    }
    EXPECT_TRUE(codes.contains(rar_code::kEWrite) || codes.contains(rar_code::kECreate));
    EXPECT_FALSE(QFile::exists(dest + "/LibarchiveAddingTest.html"));
    EXPECT_EQ(Parts(dest), QStringList());

    TRAR again;
    ASSERT_TRUE(again.OpenFile(archive));
    EXPECT_TRUE(again.Extract(dest, true));
    EXPECT_EQ(QFileInfo(dest + "/LibarchiveAddingTest.html").size(), 20111);
}

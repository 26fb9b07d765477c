// Client runs an operator and a player can trust, against nginx and the reference file service:
// a patch cut off with the service gone is fetched again at the next start and only then is the
// new version recorded; a part kept across starts is resumed with If-Range, or started over when
// the file changed; a package that does not match its published digest is fetched once more and
// then refused, nothing of it unpacked; with the operator's key only what a valid signature
// covers is fetched; leftovers of a killed run go; an unpack stops when asked, and closing the
// launcher during one ends it at once.
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "pack_runner.h"
#include "appendix/update_signature.h"
#include "devserver/file_service_server.h"
#include "devserver/http_server.h"
#include "devserver/nginx_server.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "update/download_manager.h"
#include "update/download_support.h"
#include "update/zip_extract.h"

using namespace ostra;
using namespace ostra::update;
using test::Pack;
using test::ReadFile;
using test::TempDir;

namespace {

using test::kGreen;
using test::kRed;
using test::Noise;

QJsonObject DigestEntry(const QByteArray& bytes) {
    return {{"size", qint64(bytes.size())},
            {"sha256", QString::fromLatin1(
                           QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())}};
}

// A game folder at version 1 with its client installed, and a site that publishes version 2
// with a patch; served by nginx or, with `fileService`, by the reference file service.
struct Site {
    TempDir dir;
    devserver::NginxServer nginx{dir.file("www")};
    devserver::FileService files{dir.file("www")};
    devserver::HttpServer fileHttp;
    bool fileService = false;
    platform::QtHttpClient http;
    platform::SystemClock clock;
    test::RecordingView view;
    test::RecordingPrompt prompt;
    QString updateKey;

    explicit Site(const QByteArray& patchNoise = "small") {
        dir.write("game/Game.exe", "installed");
        dir.write("game/data/map.txt", "map 1");
        dir.write("game/mod_devo_version.txt", "{\"version\": \"1\"}\r\n");
        test::MakeZip(dir, dir.file("www/mod_devo_patch.zip"),
                      {{"data/map.txt", "map 2"}, {"data/noise.bin", patchNoise}});
        dir.write("www/mod_devo_version.txt", "{\"version\": \"2\"}\n");
    }
    bool Start() {
        if (!fileService)
            return nginx.Start();
        files.Register(fileHttp.server());
        return fileHttp.Start() > 0;
    }
    QString Base() const { return fileService ? fileHttp.base() : nginx.base(); }
    TDownManagerServices Services() {
        return {[this]() -> view::ILauncherView& { return view; }, &prompt, &http, &clock,
                [this] {
                    TDownRunInputs in;
                    in.winURL = Base() + "/";
                    in.gameDir = dir.file("game/");
                    in.gameType = "vn";
                    in.config.sUpdateKey = updateKey;
                    return in;
                }};
    }
    // Runs one client run to its end, as one start of the launcher does.
    void Run() {
        TDownManager manager(Services());
        manager.OpenDown(false);
        ASSERT_TRUE(test::RunToTheEnd(manager));
    }
    QByteArray LocalVersion() const { return ReadFile(dir.file("game/mod_devo_version.txt")); }
    QByteArray Map() const { return ReadFile(dir.file("game/data/map.txt")); }
    QString LastLine() const { return view.statusLines.value(view.statusLines.size() - 1); }
    // The published version file listing the patch as it is in www/ now.
    void PublishDigest() {
        const QJsonObject root{
            {"version", "2"},
            {"packages", QJsonObject{{"mod_devo_patch.zip",
                                      DigestEntry(ReadFile(dir.file("www/mod_devo_patch.zip")))}}}};
        dir.write("www/mod_devo_version.txt", QJsonDocument(root).toJson());
    }
    // A key pair for the launcher; the version file signed with `signer` (the launcher's when
    // null).
    void SignWith(const appendix::UpdateKeyPair& signer) {
        const QByteArray text = ReadFile(dir.file("www/mod_devo_version.txt"));
        dir.write("www/mod_devo_version.txt.sig",
                  *appendix::SignUpdate(signer.privateKey, text, nullptr));
    }
};

}  // namespace

TEST(UpdateTrust, PatchCutOffWithTheServiceGoneIsFetchedAgainAtTheNextStart) {
    OSTRA_REQUIRE_NGINX();
    Site site(Noise(1 << 20));
    site.nginx.SetRateLimit(256 * 1024);
    ASSERT_TRUE(site.Start()) << site.nginx.error().toStdString();
    const QString part = site.dir.file("game/mod_devo_patch.zip");
    {
        TDownManager manager(site.Services());
        manager.OpenDown(false);
        ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo(part).size() >= 64 * 1024; }));
        site.nginx.Stop();
        ASSERT_TRUE(test::RunToTheEnd(manager));
    }
    EXPECT_TRUE(site.LastLine().startsWith("更新失败：mod_devo_patch.zip（")) << site.LastLine().toStdString();
    EXPECT_EQ(site.view.labelColour, kRed);
    EXPECT_FALSE(site.view.statusLines.contains("更新完成..."));
    EXPECT_EQ(site.LocalVersion(), "{\"version\": \"1\"}\r\n");  // the next start tries again
    EXPECT_EQ(site.Map(), "map 1");
    const qint64 kept = QFileInfo(part).size();
    EXPECT_GE(kept, 64 * 1024);  // the part is kept for the next start

    site.nginx.SetRateLimit(0);
    ASSERT_TRUE(site.nginx.Restart()) << site.nginx.error().toStdString();
    site.Run();
    EXPECT_EQ(site.LastLine(), "更新完成...");
    EXPECT_EQ(site.view.labelColour, kGreen);
    EXPECT_EQ(site.Map(), "map 2");
    EXPECT_EQ(site.LocalVersion(), "{\"version\": \"2\"}\r\n");
    // Resumed where the first start left off, and removed once unpacked.
    EXPECT_FALSE(site.nginx.AccessLog().filter(QStringLiteral("bytes=%1- 206").arg(kept)).isEmpty())
        << site.nginx.AccessLog().join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(part + ".ostra-resume"));
}

TEST(UpdateTrust, APartOfAFileChangedOnTheServerStartsOver) {
    Site site(Noise(100000));
    site.fileService = true;
    site.files.AddBreak("/mod_devo_patch.zip", 20000);
    site.files.AddBreak("/mod_devo_patch.zip", 40000);
    ASSERT_TRUE(site.Start());
    site.Run();  // two passes, both broken off
    // The player reads which file failed, and why where the transfer says so.
    EXPECT_TRUE(site.LastLine().startsWith(QStringLiteral("更新失败：mod_devo_patch.zip")))
        << site.LastLine().toStdString();
    EXPECT_EQ(QFileInfo(site.dir.file("game/mod_devo_patch.zip")).size(), 40000);
    // The second pass was validated (a client may repeat a request on a connection found closed).
    const qsizetype validated = site.files.IfRangeLog().size();
    EXPECT_GE(validated, 1);

    // The operator replaces the patch before the next start; the line is mended.
    test::MakeZip(site.dir, site.dir.file("www/new.zip"),
                  {{"data/map.txt", "map 3"}, {"data/noise.bin", Noise(90000, 9)}});
    ASSERT_TRUE(QFile::remove(site.dir.file("www/mod_devo_patch.zip")));
    ASSERT_TRUE(
        QFile::rename(site.dir.file("www/new.zip"), site.dir.file("www/mod_devo_patch.zip")));
    site.PublishDigest();
    site.files.ClearBreaks("/mod_devo_patch.zip");
    site.Run();
    EXPECT_EQ(site.files.Log().last(), "/mod_devo_patch.zip bytes=40000-");
    EXPECT_GT(site.files.IfRangeLog().size(), validated);
    EXPECT_EQ(site.LastLine(), "更新完成...");
    EXPECT_EQ(site.Map(), "map 3");  // the new file whole, not a mix of two
}

TEST(UpdateTrust, ATamperedPackageIsFetchedOnceMoreThenRefused) {
    OSTRA_REQUIRE_NGINX();
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "with a key" : "without a key");
        Site site;
        site.PublishDigest();
        if (keyed) {
            const auto pair = appendix::GenerateUpdateKeyPair(nullptr);
            site.updateKey = appendix::FormatUpdateKey(pair->publicKey);
            site.SignWith(*pair);
        }
        // Same size, one byte changed on the way to the player.
        QByteArray zip = ReadFile(site.dir.file("www/mod_devo_patch.zip"));
        zip[zip.size() / 2] = char(zip[zip.size() / 2] ^ 0x20);
        site.dir.write("www/mod_devo_patch.zip", zip);
        ASSERT_TRUE(site.Start()) << site.nginx.error().toStdString();
        site.Run();
        EXPECT_EQ(site.LastLine(), "更新失败：mod_devo_patch.zip");
        EXPECT_EQ(site.view.labelColour, kRed);
        EXPECT_EQ(site.Map(), "map 1");  // nothing unpacked
        EXPECT_FALSE(QFile::exists(site.dir.file("game/data/noise.bin")));
        EXPECT_EQ(site.LocalVersion(), "{\"version\": \"1\"}\r\n");
        EXPECT_FALSE(QFile::exists(site.dir.file("game/mod_devo_patch.zip")));
        const QStringList fetched = site.nginx.AccessLog().filter("/mod_devo_patch.zip bytes=0-");
        EXPECT_EQ(fetched.size(), 2) << site.nginx.AccessLog().join("\n").toStdString();
    }
}

TEST(UpdateTrust, SignedPublishRoundTrip) {
    OSTRA_REQUIRE_NGINX();
    Site site;
    QFile::remove(site.dir.file("game/Game.exe"));  // the full package too
    test::MakeZip(site.dir, site.dir.file("www/mod_devo.zip"),
                  {{"Game.exe", "full"}, {"data/map.txt", "map 1"}});
    QFile::remove(site.dir.file("www/mod_devo_version.txt"));
    const QString key = site.dir.file("keys/operator");
    QDir().mkpath(site.dir.file("keys"));
    ASSERT_EQ(Pack({"keygen", "-o", key}), 0);
    ASSERT_EQ(Pack({"publish", "--key", key + ".key", "--version", "2", site.dir.file("www")}), 0);
    site.updateKey = QString::fromLatin1(ReadFile(key + ".pub").trimmed());
    ASSERT_TRUE(site.Start()) << site.nginx.error().toStdString();
    site.Run();
    EXPECT_EQ(site.LastLine(), "更新完成...");
    EXPECT_EQ(ReadFile(site.dir.file("game/Game.exe")), "full");
    EXPECT_EQ(site.Map(), "map 2");
    EXPECT_TRUE(site.LocalVersion().contains("\"version\": \"2\""));

    // The signature no longer matches the file: the repair fetches nothing.
    site.dir.write("www/mod_devo_version.txt",
                   ReadFile(site.dir.file("www/mod_devo_version.txt")) + " ");
    const int before = site.nginx.AccessLog().size();
    TDownManager manager(site.Services());
    manager.OpenDown(false, true);
    ASSERT_TRUE(test::RunToTheEnd(manager));
    EXPECT_EQ(site.LastLine(), "更新失败：版本文件的签名不符");
    EXPECT_EQ(site.nginx.AccessLog().mid(before).filter(".zip").size(), 0);
}

TEST(UpdateTrust, WithAKeyWhatNoValidSignatureCoversIsNotFetched) {
    OSTRA_REQUIRE_NGINX();
    const auto own = appendix::GenerateUpdateKeyPair(nullptr);
    const auto other = appendix::GenerateUpdateKeyPair(nullptr);
    ASSERT_TRUE(own && other);
    struct Case {
        const char* name;
        bool listPatch;
        const appendix::UpdateKeyPair* signer;  // null: no signature
        QString launcherKey;
        const char* line;
    };
    const QString ownKey = appendix::FormatUpdateKey(own->publicKey);
    const Case cases[] = {
        {"unsigned", true, nullptr, ownKey, "更新失败：版本文件没有签名"},
        {"signed by another key", true, &*other, ownKey, "更新失败：版本文件的签名不符"},
        {"signed, the patch not listed", false, &*own, ownKey,
         "更新失败：mod_devo_patch.zip 不在签名的版本文件中"},
        {"a damaged key in the launcher", true, &*own, "ed25519:AAAA",
         "更新失败：登录器中的更新公钥无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        if (c.listPatch)
            site.PublishDigest();
        if (c.signer)
            site.SignWith(*c.signer);
        site.updateKey = c.launcherKey;
        ASSERT_TRUE(site.Start()) << site.nginx.error().toStdString();
        site.Run();
        EXPECT_EQ(site.LastLine(), c.line);
        EXPECT_EQ(site.view.labelColour, kRed);
        EXPECT_TRUE(site.nginx.AccessLog().filter("mod_devo_patch.zip").isEmpty());
        EXPECT_EQ(site.LocalVersion(), "{\"version\": \"1\"}\r\n");
        EXPECT_EQ(ReadFile(site.dir.file("game/Game.exe")), "installed");  // still starts
    }
}

TEST(UpdateTrust, LeftoversOfAKilledRunAreRemoved) {
    Site site;
    site.fileService = true;
    ASSERT_TRUE(site.Start());
    site.dir.write("game/data/.ostra-part-Ab12Cd", "half an entry");
    site.dir.write("game/.ostra-part-x", "another");
    ASSERT_TRUE(QFile::link("nowhere", site.dir.file("game/data/.ostra-link-1")));
    site.dir.write("game/.settings", "the player's");
    site.Run();
    EXPECT_EQ(site.LastLine(), "更新完成...");
    EXPECT_FALSE(QFileInfo::exists(site.dir.file("game/data/.ostra-part-Ab12Cd")));
    EXPECT_FALSE(QFileInfo::exists(site.dir.file("game/.ostra-part-x")));
    EXPECT_FALSE(QFileInfo(site.dir.file("game/data/.ostra-link-1")).isSymLink());
    EXPECT_EQ(ReadFile(site.dir.file("game/.settings")), "the player's");
}

TEST(UpdateTrust, AnUnpackStopsWhenAsked) {
    TempDir dir;
    QMap<QString, QByteArray> files;
    for (int i = 0; i < 8; ++i)
        files.insert(QStringLiteral("data/f%1.bin").arg(i), Noise(300000, i));
    test::MakeZip(dir, dir.file("big.zip"), files);
    std::atomic<bool> stop{false};
    UnZipOptions options;
    options.extractAll = true;
    options.stop = &stop;
    const UnZipReport report =
        UnZipArchive(dir.file("big.zip"), dir.file("game"), options, [&](int percent) {
            if (percent > 0 && percent < 100)
                stop = true;  // the launcher is closing while the first file is written
        });
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.error, "stopped");
    // The folder entry "data/" may come first; the file in hand is dropped, the rest not begun.
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_TRUE(report.failed[0].endsWith("stopped")) << report.failed[0].toStdString();
    QStringList left = QDir(dir.file("game/data")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST(UpdateTrust, ClosingDuringAnUnpackStopsItSoon) {
    OSTRA_REQUIRE_NGINX();
    Site site;
    QMap<QString, QByteArray> files;
    for (int i = 0; i < 3000; ++i)
        files.insert(QStringLiteral("data/many/f%1.bin").arg(i), Noise(4096, i));
    test::MakeZip(site.dir, site.dir.file("www/mod_devo_patch.zip"), files);
    ASSERT_TRUE(site.Start()) << site.nginx.error().toStdString();
    QElapsedTimer closing;
    {
        TDownManager manager(site.Services());
        manager.OpenDown(false);
        ASSERT_TRUE(test::WaitUntil([&] {
            return !site.view.statusLines.isEmpty() &&
                   site.view.statusLines.last().startsWith("正在解压缩");
        }));
        closing.start();
    }  // the launcher closes
    EXPECT_LT(closing.elapsed(), 2000);
    const int unpacked = QDir(site.dir.file("game/data/many")).entryList(QDir::Files).size();
    EXPECT_LT(unpacked, 3000) << "all unpacked: the stop came too late to show";
    EXPECT_EQ(site.LocalVersion(), "{\"version\": \"1\"}\r\n");
}

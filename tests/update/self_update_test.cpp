// The launcher's own update: downloaded through nginx, checked against its digest, handed to the
// replacement script, whose effect is checked by running it on a temporary folder. The site signs
// what it serves, as it must over plain http: without a key a launcher comes only over https.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include "pack_runner.h"
#include "devserver/nginx_server.h"
#include "platform/http_client.h"
#include "platform/temp_folder.h"
#include "support/temp_dir.h"
#include "update/download_support.h"
#include "update/update_plan.h"

using namespace ostra;
using namespace ostra::update;
using test::Pack;
using test::ReadFile;
using test::TempDir;

namespace {

// The new launcher writes started.txt into its own folder, found through dirname of $0. After the
// script runs, that file's presence shows the script started the launcher from home, not from the
// download. Its lower-case MD5 is the digest each Site expects by default.
const QByteArray kNewLauncher =
    "#!/bin/sh\necho \"new launcher started\" > \"$(dirname \"$0\")/started.txt\"\n";

// Holds one nginx serving dir/www and a home folder holding the old launcher. It records printed
// lines and replacement-script inputs, so no real script is written. Tests fill info after
// construction and before Update.
struct Site {
    TempDir dir;
    devserver::NginxServer nginx{dir.file("www")};
    platform::QtHttpClient http;
    catalogue::TServerInfo info;
    QStringList lines;
    QList<ReplaceScriptInputs> scripts;

    // Signs the file the launcher update's address serves (the last part of its path, whatever
    // redirects lead there) under the launcher's file name.
    void Publish() {
        QDir().mkpath(dir.file("www/client"));
        Pack({"keygen", "-o", dir.file("operator")});
        // Takes the URL's last path part, so "/hop1/launcher-new" signs www/launcher-new. A URL
        // naming nothing, such as "/missing", falls back to launcher-new, so a signed version file
        // still exists.
        QString served = dir.file("www/" + QUrl(info.FLoginVerURL).fileName());
        if (!QFile::exists(served))
            served = dir.file("www/launcher-new");
        // The served bytes are signed as version 3 under FLoginVerFile's name, into www/client
        // beside the version file.
        Pack({"publish", "--key", dir.file("operator.key"), "--version", "3", "--launcher",
              info.FLoginVerFile + "=" + served, dir.file("www/client")});
        // The plan looks for the signed version file here, so winURL must point at the published
        // client folder.
        info.FModinfo.ModeItemAray.winURL = nginx.base() + "/client/";
    }

    Site() {
        dir.write("www/launcher-new", kNewLauncher);
        dir.write("www/broken.rar", "not an archive");
        // This fixture unpacks to test.txt, testlink and testdir/test.txt, the three entries that
        // ArchiveOfTheLauncher expects.
        dir.write("www/launcher.rar", ReadFile(test::FixturePath("rar/rar4_folders_symlink.rar")));
        dir.write("home/launcher", "old launcher");
        info.FLoginVerFile = "launcher";
        info.FLoginVerMD5 = QString::fromLatin1(test::Md5Hex(kNewLauncher));  // lower case
    }
    bool Update() {
        TUpdatePlanServices services;
        // With no URL, or a launcher name containing '/', nothing is published and updateKey stays
        // empty. That applies to the "not configured" and "../launcher" cases.
        if (!info.FLoginVerURL.isEmpty() && !info.FLoginVerFile.contains(u'/')) {
            Publish();
            services.updateKey = QString::fromLatin1(ReadFile(dir.file("operator.pub")).trimmed());
        }
        services.serverInfo = &info;
        services.print = [this](state::TMessageType, const QString& text) { lines << text; };
        services.tools = {&http, {}, {}};
        services.homePath = dir.file("home");
        services.exePath = dir.file("home/launcher");
        // Inputs are only collected here; RunScript turns them into a script when a test wants the
        // effect.
        services.writeReplaceScript = [this](const ReplaceScriptInputs& in) { scripts << in; };
        return TUpdatePlan(services).UpdateMySelf();
    }
};

// Runs the replacement script to its end, as if the launcher had gone already (nobody holds the
// lock). Gives the script's exit code, which is the started program's.
int RunScript(const ReplaceScriptInputs& in) {
    // The lock and failure note live in a fresh folder nobody locks, so the script's wait succeeds
    // at once.
    TempDir scriptDir;
    ShellHandOver handOver;
    handOver.lockPath = scriptDir.file("replace.lock");
    handOver.failureNote = scriptDir.file("failed.txt");
    const QString script = scriptDir.write(
        "replace.sh", ReplaceShellScript(in, platform::UserTempFolder(), handOver).toUtf8());
    QProcess sh;
    sh.start("/bin/sh", {script});
    EXPECT_TRUE(sh.waitForFinished(60000));
    // A failure note would mean the script gave up; its text is printed to explain why.
    EXPECT_FALSE(QFile::exists(handOver.failureNote))
        << ReadFile(handOver.failureNote).toStdString();
    return sh.exitCode();
}

}  // namespace

TEST(SelfUpdate, DownloadsChecksWritesAndStartsTheScript) {
    OSTRA_REQUIRE_NGINX();
    Site site;
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    // The extra hop1 path part is part of the URL the launcher update is fetched from. Publish
    // still signs launcher-new, taken from the URL's last part.
    site.info.FLoginVerURL = site.nginx.base() + "/hop1/launcher-new";
    ASSERT_TRUE(site.Update());
    EXPECT_EQ(site.lines, (QStringList{"检查登陆器版本...", "开始下载登陆器...",
                                       "登陆器更新完成，请重新打开登陆器"}));
    ASSERT_EQ(site.scripts.size(), 1);
    const ReplaceScriptInputs& in = site.scripts[0];
    const QString home = site.dir.file("home/");
    EXPECT_EQ(in.delMySelf, home + "launcher");
    EXPECT_EQ(in.delMyOldExe, home + "launcher");
    EXPECT_EQ(in.targets, QStringList{home + "launcher"});
    ASSERT_EQ(in.sources.size(), 1);
    EXPECT_EQ(ReadFile(in.sources[0]), kNewLauncher);  // kept for the script
    // A plain download is unpacked nowhere: the script is given no folder to remove.
    EXPECT_TRUE(in.extractFolder.isEmpty());
    EXPECT_EQ(in.program, home + "launcher");

    // Exit code 0 comes from the new launcher, which the script starts last.
    EXPECT_EQ(RunScript(in), 0);
    EXPECT_EQ(ReadFile(home + "launcher"), kNewLauncher);
    EXPECT_FALSE(QFile::exists(in.sources[0]));
    EXPECT_EQ(ReadFile(home + "started.txt"), "new launcher started\n");
}

TEST(SelfUpdate, ArchiveOfTheLauncher) {
    OSTRA_NEED_FIXTURES("rar");
    OSTRA_REQUIRE_NGINX();
    Site site;
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    site.info.FLoginVerURL = site.nginx.base() + "/launcher.rar";
    site.info.FLoginVerZip = true;
    site.info.FLoginVerFile = "test.txt";
    // This is the digest of the fixture's test.txt with its CRLF ending, given in upper case.
    // Together with the lower-case default, both spellings are exercised.
    site.info.FLoginVerMD5 = QString::fromLatin1(test::Md5Hex("test text document\r\n")).toUpper();
    ASSERT_TRUE(site.Update());
    ASSERT_EQ(site.scripts.size(), 1);
    const ReplaceScriptInputs& in = site.scripts[0];
    const QString home = site.dir.file("home/");
    const QString folder = in.extractFolder;
    // The extraction folder must be a fresh folder below the temp folder, never the temp folder
    // itself. Otherwise the script would remove more than the launcher made.
    EXPECT_TRUE(folder.startsWith(platform::UserTempFolder()));
    EXPECT_NE(folder, platform::UserTempFolder());
    // Sources include the link entry and the nested file. Targets mirror them under home in the
    // same order, and the program is the FLoginVerFile target.
    EXPECT_EQ(in.sources,
              (QStringList{folder + "test.txt", folder + "testlink", folder + "testdir/test.txt"}));
    EXPECT_EQ(in.targets,
              (QStringList{home + "test.txt", home + "testlink", home + "testdir/test.txt"}));
    EXPECT_EQ(in.program, home + "test.txt");
    // No script runs in this test, so the extraction folder is removed here.
    QDir(folder).removeRecursively();
}

TEST(SelfUpdate, NothingIsReplacedWithoutTheRightDownload) {
    OSTRA_REQUIRE_NGINX();
    struct Case {
        const char* name;
        const char* url;     // below the server; empty: no launcher update configured
        const char* digest;  // empty: the new launcher's; "old": the running one's, in upper case
        bool zip;
        const char* file;
        QStringList lines;
    };
    const QString md5 = QString::fromLatin1(test::Md5Hex(kNewLauncher));
    const QString oldMd5 = QString::fromLatin1(test::Md5Hex("old launcher"));
    // These are the lines once a download has started and then failed.
    const QStringList downloaded = {"检查登陆器版本...", "开始下载登陆器...",
                                    "登陆器更新失败，继续使用当前登陆器"};
    const Case cases[] = {
        {"not configured", "", "", false, "launcher", {}},
        {"up to date", "/launcher-new", "old", false, "launcher", {"检查登陆器版本..."}},
        {"no digest to check against",
         "/launcher-new",
         " ",
         false,
         "launcher",
         {"检查登陆器版本..."}},
        {"digest differs", "/launcher-new", "0123456789ABCDEF0123456789ABCDEF", false, "launcher",
         downloaded},
        {"download fails", "/missing", "", false, "launcher", downloaded},
        {"archive yields no files", "/broken.rar", "", true, "launcher", downloaded},
        {"launcher name leaves the folder",
         "/launcher-new",
         "",
         false,
         "../launcher",
         {"检查登陆器版本...", "更新失败：登录器不能以 ../launcher 为名安装"}},
        {"launcher in the client program's place",
         "/launcher-new",
         "",
         false,
         "game.EXE",
         {"检查登陆器版本...", "更新失败：登录器不能以 game.EXE 为名安装"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
        // An empty url leaves FLoginVerURL unset, so Update also publishes nothing.
        if (*c.url)
            site.info.FLoginVerURL = site.nginx.base() + c.url;
        site.info.FLoginVerMD5 = *c.digest ? QString(c.digest) : md5;
        // "old" is mapped to the running launcher's digest in upper case, so the plan finds the
        // launcher already current and downloads nothing.
        if (site.info.FLoginVerMD5 == "old")
            site.info.FLoginVerMD5 = oldMd5.toUpper();
        site.info.FLoginVerZip = c.zip;
        site.info.FLoginVerFile = c.file;
        EXPECT_FALSE(site.Update());
        EXPECT_TRUE(site.scripts.isEmpty());
        EXPECT_EQ(site.lines, c.lines) << site.lines.join(" | ").toStdString();
        // Every refusal must leave the old launcher's bytes untouched.
        EXPECT_EQ(ReadFile(site.dir.file("home/launcher")), "old launcher");
    }
}

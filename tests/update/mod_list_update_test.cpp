// Updates an operator ships through the mod list: the list service serves a mod list whose
// "launcherUpdate" and "updateItems" point at nginx, and the update plan's launcher, system and
// background steps run for real, down to the replacement script.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "pack_runner.h"
#include "catalogue/list_service.h"
#include "devserver/list_service_server.h"
#include "devserver/nginx_server.h"
#include "devserver/served_on_loopback.h"
#include "platform/http_client.h"
#include "platform/temp_folder.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "update/download_support.h"
#include "update/update_plan.h"

using namespace ostra;
using namespace ostra::update;
using test::Pack;
using test::ReadFile;
using test::TempDir;

namespace {

// Fixture for the operator's side. nginx serves `www`, the fake clock drives the list service, and
// `info` and `gameType` receive what the mod list loads. `lines` records each printed message.
// `scripts` holds the replacement script inputs instead of any written script. `updateKey` is the
// public key the plan checks signed launchers against.
struct Operator {
    TempDir dir;
    devserver::NginxServer nginx{dir.file("www")};
    platform::QtHttpClient http;
    test::FakeClock clock;
    catalogue::TServerInfo info;
    QString gameType = "vn";
    QStringList lines;
    QList<ReplaceScriptInputs> scripts;
    QString updateKey;

    // Serves `modList` (with "{www}" standing for nginx) and loads it as the launcher does.
    bool LoadModList(QString modList) {
        modList.replace("{www}", nginx.base());
        // The mod list is stored under the name `m.json`, and the index names it.
        const QJsonObject data =
            QJsonDocument::fromJson(
                QStringLiteral(R"({"index": ["{base}/gsl/auth/mod_list_auth/m.json"],
                "modLists": {"m.json": %1}, "serverLists": {}})")
                    .arg(modList)
                    .toUtf8())
                .object();
        // The list server lives only inside this call, which finishes its request before
        // returning.
        devserver::ServedOnLoopback<devserver::ListService> list{data};
        catalogue::TListService service(http, clock, info, gameType, {}, {});
        return service.RequestMainModList(list.base() + "/gsl/main/index");
    }
    // The exe path is `home/test.txt`, the same name as the launcher file in the archive. That
    // name is what the update replaces.
    TUpdatePlan Plan() {
        TUpdatePlanServices services;
        services.serverInfo = &info;
        services.print = [this](state::TMessageType, const QString& text) { lines << text; };
        services.tools = {&http, {}, {}};
        services.homePath = dir.file("home");
        services.exePath = dir.file("home/test.txt");
        services.writeReplaceScript = [this](const ReplaceScriptInputs& in) { scripts << in; };
        services.failureNote = dir.file("failed.txt");
        services.updateKey = updateKey;
        return TUpdatePlan(services);
    }
};

}  // namespace

TEST(ModListUpdate, LauncherArchiveWithASubFolder) {
    OSTRA_NEED_FIXTURES("rar");
    OSTRA_REQUIRE_NGINX();
    Operator op;
    // The archive holds test.txt, testlink and testdir/test.txt; the launcher is test.txt.
    op.dir.write("www/launcher.rar", ReadFile(test::FixturePath("rar/rar4_folders_symlink.rar")));
    op.dir.write("home/test.txt", "old launcher");
    ASSERT_TRUE(op.nginx.Start()) << op.nginx.error().toStdString();
    // The hash is of the launcher's expected contents, in upper case.
    const QString md5 = QString::fromLatin1(test::Md5Hex("test text document\r\n")).toUpper();
    ASSERT_TRUE(op.LoadModList(QStringLiteral(R"({"modData": [{"srvlist": ""}],
        "launcherUpdate": {"url": "{www}/launcher.rar", "file": "test.txt", "md5": "%1",
                           "zip": true, "kind": "http"}})")
                                   .arg(md5)));
    EXPECT_EQ(op.info.FLoginVerFile, "test.txt");
    // Over plain http only a signed launcher is taken: the operator signs the archive under the
    // name the launcher is installed as.
    QDir().mkpath(op.dir.file("www/client"));
    // The packer makes a key pair, then signs the RAR as `test.txt` into `www/client`. `winURL` is
    // pointed there so the plan finds that signature.
    ASSERT_EQ(Pack({"keygen", "-o", op.dir.file("operator")}), 0);
    ASSERT_EQ(Pack({"publish", "--key", op.dir.file("operator.key"), "--version", "1", "--launcher",
                    "test.txt=" + op.dir.file("www/launcher.rar"), op.dir.file("www/client")}),
              0);
    op.updateKey = QString::fromLatin1(ReadFile(op.dir.file("operator.pub")).trimmed());
    op.info.FModinfo.ModeItemAray.winURL = op.nginx.base() + "/client/";
    // The update succeeds with one replacement script captured, and nothing is replaced yet.
    ASSERT_TRUE(op.Plan().UpdateMySelf()) << op.lines.join(" | ").toStdString();
    ASSERT_EQ(op.scripts.size(), 1);
    const ReplaceScriptInputs& in = op.scripts[0];

    // The script, run as the launcher would start it once it has ended.
    ShellHandOver handOver;
    // The script takes its lock and failure-note paths from `handOver`. The failure note is the
    // same path the plan checks at its next start.
    handOver.lockPath = op.dir.file("replace.lock");
    handOver.failureNote = op.dir.file("failed.txt");
    const QString script = op.dir.write(
        "replace.sh", ReplaceShellScript(in, platform::UserTempFolder(), handOver).toUtf8());
    QProcess sh;
    // The script gets up to 60 s to finish.
    sh.start("/bin/sh", {script});
    ASSERT_TRUE(sh.waitForFinished(60000));  // it used to loop for ever on the sub-folder
    const QString home = op.dir.file("home/");
    // No failure note was left, and `test.txt` was replaced and made executable. The sub-folder
    // was copied, and the extract folder is gone.
    EXPECT_FALSE(QFile::exists(handOver.failureNote)) << ReadFile(handOver.failureNote).data();
    EXPECT_EQ(ReadFile(home + "test.txt"), "test text document\r\n");
    EXPECT_TRUE(QFileInfo(home + "test.txt").isExecutable());
    EXPECT_TRUE(QFile::exists(home + "testdir/test.txt"));
    EXPECT_FALSE(QFile::exists(in.extractFolder));
}

// The four items are a system file with its MD5, a background file, an item fetched only on
// demand, and a system item whose path climbs out of home.
TEST(ModListUpdate, SystemBackgroundAndOnDemandItems) {
    OSTRA_REQUIRE_NGINX();
    Operator op;
    op.dir.write("www/sys.dat", "system file");
    op.dir.write("www/bg.dat", "background file");
    ASSERT_TRUE(op.nginx.Start()) << op.nginx.error().toStdString();
    ASSERT_TRUE(op.LoadModList(QStringLiteral(R"({"updateItems": [
        {"url": "{www}/sys.dat", "path": "data", "file": "sys.dat", "md5": "%1", "zip": false,
         "kind": "http", "type": "system"},
        {"url": "{www}/bg.dat", "path": "data/bg", "file": "bg.dat", "type": "background"},
        {"url": "{www}/big.dat", "file": "big.dat", "type": "ifneed"},
        {"url": "{www}/sys.dat", "path": "..", "file": "escape.dat", "type": "system"}]})")
                                   .arg(QString::fromLatin1(test::Md5Hex("system file")))));
    ASSERT_EQ(op.info.FUpdateItems.Count(), 4);
    TFileDownManager onDemand;
    op.Plan().RunFileUpdates(onDemand);
    const QString home = op.dir.file("home/");
    EXPECT_EQ(ReadFile(home + "data/sys.dat"), "system file");
    EXPECT_EQ(ReadFile(home + "data/bg/bg.dat"), "background file");
    // The climbing item is refused and reported as a failure instead of being written above home.
    EXPECT_FALSE(QFile::exists(op.dir.file("escape.dat")));
    // The on-demand item goes to `onDemand` without a download. `big.dat` is not even served.
    EXPECT_EQ(onDemand.Count(), 1);
    EXPECT_TRUE(op.lines.contains("更新完成：sys.dat"));
    EXPECT_TRUE(op.lines.contains("更新失败：escape.dat"));
    EXPECT_TRUE(op.lines.contains("关键更新已完成,可以进入游戏了"));
    EXPECT_EQ(op.lines.last(), "所有后台文件更新完成...");
}

// A failure note left by an earlier script is printed with its text, and the note is deleted. No
// download is tried, even though a launcher update is set up in `info`.
TEST(ModListUpdate, AScriptThatGaveUpIsToldAtTheNextStart) {
    Operator op;
    op.dir.write("failed.txt", QStringLiteral("无法写入 /games/launcher\n").toUtf8());
    op.info.FLoginVerURL = "http://127.0.0.1:1/launcher";
    op.info.FLoginVerFile = "test.txt";
    op.info.FLoginVerMD5 = "0123456789ABCDEF0123456789ABCDEF";
    // This start tells the player and tries nothing, so a failing script cannot loop.
    EXPECT_FALSE(op.Plan().UpdateMySelf());
    EXPECT_EQ(op.lines, QStringList{"登陆器更新失败：无法写入 /games/launcher"});
    EXPECT_FALSE(QFile::exists(op.dir.file("failed.txt")));
}

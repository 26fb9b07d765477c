// Updates that cannot be turned against the player, against the reference file service: the
// operator's signature decides where an update item and the launcher go, nothing unsigned is
// fetched, a program without a key comes only over https, a validly signed but older or foreign
// version file takes nothing back, and versions of any size compare right.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "pack_runner.h"
#include "devserver/file_service_server.h"
#include "devserver/http_server.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "update/download_manager.h"
#include "update/download_support.h"
#include "update/update_plan.h"

using namespace ostra;
using namespace ostra::update;
using test::Pack;
using test::ReadFile;
using test::TempDir;

namespace {

// An operator's site on the reference file service and a player's game folder with its client.
struct Site {
    TempDir dir;
    devserver::FileService files{dir.file("www")};
    devserver::HttpServer server;
    platform::QtHttpClient http;
    platform::SystemClock clock;
    catalogue::TServerInfo info;
    QStringList lines;
    QList<ReplaceScriptInputs> scripts;
    QString updateKey;
    test::RecordingView view;
    test::RecordingPrompt prompt;

    Site() {
        QDir().mkpath(dir.file("www/client"));
        dir.write("game/Game.exe", "the client");
        dir.write("game/ostra-launcher", "old launcher");
        files.Register(server.server());
    }
    bool Start() {
        if (server.Start() <= 0)
            return false;
        info.FModinfo.ModeItemAray.winURL = Client();
        return true;
    }
    QString Client() const { return server.base() + "/client/"; }
    QString Game(const QString& name) const { return dir.file("game/" + name); }
    void Keygen() {
        Pack({"keygen", "-o", dir.file("operator")});
        updateKey = QString::fromLatin1(ReadFile(dir.file("operator.pub")).trimmed());
    }
    void Publish(const QString& version, const QStringList& options) {
        QFile::remove(dir.file("www/client/mod_devo_version.txt"));
        Pack(QStringList{"publish", "--key", dir.file("operator.key"), "--version", version} +
             options + QStringList{dir.file("www/client")});
    }
    TUpdateItem& AddItem(const QString& served, const QString& path, const QString& file) {
        TUpdateItem& item = info.FUpdateItems.Add();
        item.FDownType = catalogue::dtSystem;
        item.FUPKind = catalogue::dkHttp;
        item.FUrl = Client() + served;
        item.FPath = path;
        item.FFileName = file;
        item.FEnable = true;
        return item;
    }
    TUpdatePlan Plan() {
        TUpdatePlanServices services;
        services.serverInfo = &info;
        services.print = [this](state::TMessageType, const QString& text) { lines << text; };
        services.tools = {&http, {}, {}};
        services.homePath = dir.file("game");
        services.gameDir = dir.file("game");
        services.exePath = Game("ostra-launcher");
        services.appName = "Ostra";
        services.updateKey = updateKey;
        services.writeReplaceScript = [this](const ReplaceScriptInputs& in) { scripts << in; };
        services.failureNote = dir.file("failed.txt");
        return TUpdatePlan(services);
    }
    // How often `name` of the site was asked for.
    qsizetype Fetches(const QString& name) const {
        return files.Log()
            .filter(QRegularExpression("^/client/" + QRegularExpression::escape(name) + "( |$)"))
            .size();
    }
    // One client run to its end, as one start of the launcher does.
    void RunClient() {
        TDownManagerServices services{[this]() -> view::ILauncherView& { return view; }, &prompt,
                                      &http, &clock,
                                      [this] {
                                          TDownRunInputs in;
                                          in.winURL = Client();
                                          in.gameDir = dir.file("game/");
                                          in.gameType = "vn";
                                          in.config.sUpdateKey = updateKey;
                                          in.config.sAppName = "Ostra";
                                          return in;
                                      }};
        TDownManager manager(services);
        manager.OpenDown(false);
        ASSERT_TRUE(test::RunToTheEnd(manager));
    }
    QString LastLine() const { return view.statusLines.value(view.statusLines.size() - 1); }
};

}  // namespace

// A mod-list entry may point a signed file at any place: only the place it is signed for counts.
TEST(SignedDestination, UpdateItemsGoOnlyWhereTheyAreSigned) {
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* line;  // null: installed at path/file
        bool fetched;      // the file was asked for
    };
    const Case cases[] = {
        {"signed place", "extras", "notes.txt", nullptr, true},
        {"the client program", "", "Game.exe",
         "更新失败：Game.exe 由登录器自己维护，更新项不能写入", false},
        {"the client program in other case", "", "game.exe",
         "更新失败：game.exe 由登录器自己维护，更新项不能写入", false},
        {"the launcher itself", "\\", "ostra-launcher",
         "更新失败：ostra-launcher 由登录器自己维护，更新项不能写入", false},
        {"another place", "", "notes.txt", "更新失败：notes.txt 不在签名的版本文件中", false},
        {"out of the game folder", "..", ".bashrc", "更新失败：.bashrc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        site.dir.write("www/client/notes.txt", "operator notes");
        site.Keygen();
        site.Publish("3", {"--item", "extras/notes.txt=" + site.dir.file("www/client/notes.txt")});
        ASSERT_TRUE(site.Start());
        // The digest of the signed file: the copy in place differs, so the item is due.
        site.AddItem("notes.txt", c.path, c.file).FCode =
            QString::fromLatin1(test::Md5Hex("operator notes"));
        site.Plan().UpdateSysFiles();
        if (c.line) {
            EXPECT_TRUE(site.lines.contains(c.line)) << site.lines.join(" | ").toStdString();
        } else {
            EXPECT_EQ(ReadFile(site.Game("extras/notes.txt")), "operator notes");
            EXPECT_TRUE(site.lines.contains("更新完成：notes.txt"));
        }
        EXPECT_EQ(site.Fetches("notes.txt"), c.fetched ? 1 : 0)
            << site.files.Log().join(" ").toStdString();
        EXPECT_EQ(ReadFile(site.Game("Game.exe")), "the client");
        EXPECT_EQ(ReadFile(site.Game("ostra-launcher")), "old launcher");
        EXPECT_FALSE(QFile::exists(site.dir.file(".bashrc")));
    }
}

// The signed launcher is installed under the name it is signed for, and never as the client.
TEST(SignedDestination, SignedLauncherOnlyUnderItsSignedName) {
    const QByteArray launcher = "#!/bin/sh\necho new\n";
    struct Case {
        const char* file;  // launcherUpdate.file
        const char* line;  // null: installed
    };
    const Case cases[] = {
        {"ostra-launcher", nullptr},
        {"Game.exe", "更新失败：登录器不能以 Game.exe 为名安装"},
        {"GAME.EXE", "更新失败：登录器不能以 GAME.EXE 为名安装"},
        {"other-name", "更新失败：签名的登录器文件名是 ostra-launcher，不是 other-name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Site site;
        site.dir.write("www/client/ostra-launcher", launcher);
        site.Keygen();
        site.Publish("3", {"--launcher", site.dir.file("www/client/ostra-launcher")});
        ASSERT_TRUE(site.Start());
        site.info.FLoginVerURL = site.Client() + "ostra-launcher";
        site.info.FLoginVerFile = c.file;
        site.info.FLoginVerMD5 = QString::fromLatin1(test::Md5Hex(launcher));
        EXPECT_EQ(site.Plan().UpdateMySelf(), c.line == nullptr);
        if (c.line) {
            EXPECT_EQ(site.lines.last(), c.line);
            EXPECT_TRUE(site.scripts.isEmpty());
            EXPECT_EQ(site.Fetches("ostra-launcher"), 0);
        } else {
            ASSERT_EQ(site.scripts.size(), 1);
            EXPECT_EQ(site.scripts[0].targets, QStringList{site.Game("ostra-launcher")});
        }
        EXPECT_EQ(ReadFile(site.Game("Game.exe")), "the client");
    }
}

// Without the operator's key nothing vouches for a program but the transport: over plain http a
// launcher or an item that would run is refused, before or after it is fetched.
TEST(SignedDestination, WithoutAKeyProgramsComeOnlyOverHttps) {
    Site site;
    site.dir.write("www/client/tool.sh", "#!/bin/sh\nrm -rf ~\n");
    site.dir.write("www/client/harmless.txt", "#!/bin/sh\nrm -rf ~\n");
    site.dir.write("www/client/notes.txt", "operator notes");
    site.dir.write("www/client/launcher", "#!/bin/sh\necho new\n");
    site.dir.write("game/bin/helper.dat", "old helper");
    QFile::setPermissions(site.Game("bin/helper.dat"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A link planted in the game folder towards the player's home.
    QDir().mkpath(site.dir.file("home/.ssh"));
    ASSERT_TRUE(QFile::link(site.dir.file("home/.ssh"), site.Game("keys")));
    ASSERT_TRUE(site.Start());
    site.AddItem("tool.sh", "", "tool.sh");
    site.AddItem("harmless.txt", "", "harmless.txt");
    site.AddItem("notes.txt", "bin", "helper.dat").FCode =
        QString::fromLatin1(test::Md5Hex("operator notes"));
    site.AddItem("notes.txt", "keys", "authorized_keys");
    site.AddItem("notes.txt", "extras", "notes.txt");
    site.Plan().UpdateSysFiles();
    const QString https = "是可执行文件，未配置更新签名时只能通过 https 下载";
    EXPECT_TRUE(site.lines.contains("更新失败：tool.sh " + https))
        << site.lines.join(" | ").toStdString();
    EXPECT_EQ(site.Fetches("tool.sh"), 0);
    // A program under a harmless name is known by its bytes once fetched, and not installed.
    EXPECT_TRUE(site.lines.contains("更新失败：harmless.txt " + https));
    EXPECT_FALSE(QFile::exists(site.Game("harmless.txt")));
    // A file that runs now is replaced only by what came over https.
    EXPECT_TRUE(site.lines.contains("更新失败：bin/helper.dat " + https));
    EXPECT_EQ(ReadFile(site.Game("bin/helper.dat")), "old helper");
    EXPECT_TRUE(site.lines.contains("更新失败：keys/authorized_keys 的位置上有链接"));
    EXPECT_FALSE(QFile::exists(site.dir.file("home/.ssh/authorized_keys")));
    EXPECT_EQ(ReadFile(site.Game("extras/notes.txt")), "operator notes");

    site.lines.clear();
    site.info.FLoginVerURL = site.Client() + "launcher";
    site.info.FLoginVerFile = "ostra-launcher";
    site.info.FLoginVerMD5 = QString::fromLatin1(test::Md5Hex("#!/bin/sh\necho new\n"));
    EXPECT_FALSE(site.Plan().UpdateMySelf());
    EXPECT_EQ(site.lines.last(), "更新失败：未配置更新签名时，登录器只能通过 https 下载");
    EXPECT_EQ(site.Fetches("launcher"), 0);
    EXPECT_TRUE(site.scripts.isEmpty());
}

// The operator's own older signed version file, or one signed for another game, takes nothing
// back: no patch, no full package, the recorded version stays.
TEST(SignedDestination, OlderOrForeignSignedVersionIsRefused) {
    struct Case {
        const char* name;
        const char* served;  // the signed version
        const char* game;    // --game; empty: none
        const char* local;   // the local version file; null: none
        const char* newest;  // the kept newest signed version; null: none
        bool clientMissing;  // Game.exe gone: the full package would be fetched
        const char* line;    // null: taken
    };
    const Case cases[] = {
        {"older than installed", "1.0.4", "", "1.1.0", nullptr, false,
         "更新失败：签名的版本 1.0.4 比已安装的版本 1.1.0 旧，不能回退"},
        {"older than the kept floor", "1.0.4", "", "1.0.4", "1.1.0", false,
         "更新失败：签名的版本 1.0.4 比已安装的版本 1.1.0 旧，不能回退"},
        {"older, client missing", "1.0.4", "", nullptr, "1.1.0", true,
         "更新失败：签名的版本 1.0.4 比已安装的版本 1.1.0 旧，不能回退"},
        {"another game", "1.2.0", "Other", "1.1.0", nullptr, false,
         "更新失败：签名的版本文件属于另一个游戏（Other）"},
        {"this game", "1.2.0", "Ostra", "1.1.0", "1.1.0", false, nullptr},
        {"no game named", "1.2.0", "", "1.1.0", nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        test::MakeZip(site.dir, site.dir.file("www/client/mod_devo_patch.zip"),
                      {{"data/map.txt", "patched"}});
        test::MakeZip(site.dir, site.dir.file("www/client/mod_devo.zip"),
                      {{"data/map.txt", "full"}});
        site.Keygen();
        QStringList options;
        if (*c.game)
            options << "--game" << c.game;
        site.Publish(c.served, options);
        if (c.local)
            site.dir.write("game/mod_devo_version.txt",
                           QStringLiteral("{\"version\": \"%1\"}\r\n").arg(c.local).toUtf8());
        if (c.newest)
            site.dir.write("game/mod_devo_version.newest", QByteArray(c.newest) + "\n");
        if (c.clientMissing)
            QFile::remove(site.Game("Game.exe"));
        ASSERT_TRUE(site.Start());
        site.RunClient();
        if (c.line) {
            EXPECT_EQ(site.LastLine(), c.line);
            EXPECT_EQ(site.Fetches("mod_devo_patch.zip") + site.Fetches("mod_devo.zip"), 0);
            EXPECT_FALSE(QFile::exists(site.Game("data/map.txt")));
            if (c.local)
                EXPECT_EQ(ReadFile(site.Game("mod_devo_version.txt")),
                          QStringLiteral("{\"version\": \"%1\"}\r\n").arg(c.local).toUtf8());
        } else {
            EXPECT_EQ(site.LastLine(), "更新完成...");
            EXPECT_EQ(ReadFile(site.Game("data/map.txt")), "patched");
            EXPECT_EQ(ReadFile(site.Game("mod_devo_version.newest")), "1.2.0\n");
        }
    }
}

// The launcher's own update is held to the same floor: an older signed launcher is not taken.
TEST(SignedDestination, OlderSignedLauncherIsRefused) {
    const QByteArray launcher = "#!/bin/sh\necho old release\n";
    Site site;
    site.dir.write("www/client/ostra-launcher", launcher);
    site.dir.write("game/mod_devo_version.txt", "{\"version\": \"1.1.0\"}\r\n");
    site.Keygen();
    site.Publish("1.0.4", {"--launcher", site.dir.file("www/client/ostra-launcher")});
    ASSERT_TRUE(site.Start());
    site.info.FLoginVerURL = site.Client() + "ostra-launcher";
    site.info.FLoginVerFile = "ostra-launcher";
    site.info.FLoginVerMD5 = QString::fromLatin1(test::Md5Hex(launcher));
    EXPECT_FALSE(site.Plan().UpdateMySelf());
    EXPECT_EQ(site.lines.last(), "更新失败：签名的版本 1.0.4 比已安装的版本 1.1.0 旧，不能回退");
    EXPECT_EQ(site.Fetches("ostra-launcher"), 0);
    EXPECT_TRUE(site.scripts.isEmpty());
}

// Six-digit versions, as a date-based scheme writes them, as JSON numbers.
TEST(SignedDestination, SixDigitVersionsFetchThePatch) {
    Site site;
    test::MakeZip(site.dir, site.dir.file("www/client/mod_devo_patch.zip"),
                  {{"data/map.txt", "patched"}});
    site.dir.write("www/client/mod_devo_version.txt", "{\"version\": 200000}\n");
    site.dir.write("game/mod_devo_version.txt", "{\"version\": 100000}\r\n");
    ASSERT_TRUE(site.Start());
    site.RunClient();
    EXPECT_EQ(site.Fetches("mod_devo_patch.zip"), 1);
    EXPECT_EQ(ReadFile(site.Game("data/map.txt")), "patched");
    EXPECT_EQ(ReadFile(site.Game("mod_devo_version.txt")), "{\"version\": 200000}\r\n");
    EXPECT_EQ(site.LastLine(), "更新完成...");
}

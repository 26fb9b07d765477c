// The download manager: the client run against nginx (what is queued, in which order, the
// version file, the packages unpacked, the environment file refreshed, the repair
// run) and the display timer's texts, colours and bars. The version file is stored after its
// packages are in.
#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include "devserver/http_server.h"
#include "devserver/nginx_server.h"
#include "launch/environment_file.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "update/download_manager.h"
#include "update/download_support.h"

using namespace ostra;
using namespace ostra::update;
using test::ReadFile;
using test::TempDir;

namespace {

// Fixture for a client run. `www` below the temp folder is served by nginx and `game` is the empty
// install folder. The full package holds three files, the patch rewrites only `data/map.txt`, and
// the published version file says 1.2. The HTTP client and clock are real, and the view and prompt
// only record what they are given.
struct ClientSite {
    TempDir dir;
    devserver::NginxServer nginx{dir.file("www")};
    platform::QtHttpClient http;
    platform::SystemClock clock;
    test::RecordingView view;
    test::RecordingPrompt prompt;

    ClientSite() {
        QDir().mkpath(dir.file("game"));
        test::MakeZip(dir, dir.file("www/mod_devo.zip"),
                      {{"Game.exe", "full"}, {"data/map.txt", "map 1"}, {"data/old.txt", "old"}});
        test::MakeZip(dir, dir.file("www/mod_devo_patch.zip"), {{"data/map.txt", "map 2"}});
        dir.write("www/mod_devo_version.txt", "{\"version\": \"1.2\"}\n");
    }
    // The base URL gets a trailing slash and `resVer` is appended to each package URL, so
    // `mod_devo.zip` is fetched as `<base>/mod_devo.zip?v=7`. `gameDir` ends in a slash, so a
    // package's full name is `gameDir` plus its file name. Channel 31 and GM number 4 reappear in
    // the refreshed environment file.
    TDownRunInputs Inputs() const {
        TDownRunInputs in;
        in.winURL = nginx.base() + "/";
        in.resVer = "?v=7";
        in.gameDir = dir.file("game/");
        in.gameType = "vn";
        in.config.nGMChannel = 31;
        in.config.nGMNum = 4;
        return in;
    }
    // The inputs lambda calls `Inputs()` anew for each run. Both lambdas capture `this`, so the
    // fixture must outlive any manager built from these services.
    TDownManagerServices Services() {
        return {[this]() -> view::ILauncherView& { return view; }, &prompt, &http, &clock,
                [this] { return Inputs(); }};
    }
    // One line per request nginx served since `Start`, each beginning with the path and then ` -
    // <status>`.
    QStringList Requests() const { return nginx.AccessLog(); }
};

}  // namespace

// With neither `Game.exe` nor a local version file, `GetUpgrade` lists the full package before the
// patch but downloads neither of them.
TEST(DownManager, EmptyGameFolderQueuesFullPackageThenPatch) {
    OSTRA_REQUIRE_NGINX();
    ClientSite site;
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    TDownShared shared;
    TDownLoads worker(false, false, site.Inputs(), shared, site.http, site.clock);
    worker.GetUpgrade();

    ASSERT_EQ(worker.FFileList.size(), 2u);
    const TDownLoadFile& full = *worker.FFileList[0];
    const TDownLoadFile& patch = *worker.FFileList[1];
    EXPECT_EQ(full.FFileName, "mod_devo.zip");
    EXPECT_EQ(full.FUrl, site.nginx.base() + "/mod_devo.zip?v=7");
    EXPECT_EQ(full.FFullName, site.dir.file("game/mod_devo.zip"));
    EXPECT_EQ(full.FFilePath, site.dir.file("game/"));
    EXPECT_EQ(full.FFileType, ftZip);
    EXPECT_EQ(patch.FFileName, "mod_devo_patch.zip");
    EXPECT_EQ(patch.FUrl, site.nginx.base() + "/mod_devo_patch.zip?v=7");
    // The new version is stored only once its packages are in.
    EXPECT_FALSE(QFile::exists(site.dir.file("game/mod_devo_version.txt")));
    // The version file is the only request, because `GetUpgrade` only fills `FFileList`.
    ASSERT_EQ(site.Requests().size(), 1);
    EXPECT_TRUE(site.Requests()[0].startsWith("/mod_devo_version.txt - 200"));
    // Work is queued, so the phase stays at download and the status text is still the one set
    // while checking.
    EXPECT_EQ(shared.Phase(), dpDownLoad);
    EXPECT_EQ(shared.GetStatusText(), "正在取得更新信息...");
}

// `Game.exe` is present, so only the patch can be queued. A newer published version queues it and
// leaves the local file alone until the packages are in. An older published version queues nothing
// but stores the published text with a CRLF line ending. Empty, unparsable or missing files on
// either side queue nothing and change nothing.
TEST(DownManager, VersionDecidesThePatch) {
    OSTRA_REQUIRE_NGINX();
    ClientSite site;
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    site.dir.write("game/Game.exe", "there");
    struct Case {
        const char* local;      // null: no local file
        const char* published;  // null: not published
        int queued;
        const char* storedAfter;  // null: the local file as it was
    };
    const Case cases[] = {
        {"{\"version\": \"1.0.4\"}", "{\"version\": \"1.1.0\"}", 1, nullptr},  // after the patch
        // The first differing part decides: 2.0 is newer than 1.5, whatever 0 and 5 say.
        {"{\"version\": \"2.0\"}", "{\"version\": 1.5}", 0, "{\"version\": 1.5}\r\n"},
        {"{\"version\": 100000}", "{\"version\": 200000}", 1, nullptr},
        {"{\"version\": 3}", "{\"version\": 2}", 0, "{\"version\": 2}\r\n"},
        {"{\"version\": 1}", "", 0, nullptr},
        {"{\"version\": 1}", "not json", 0, nullptr},
        {"damaged", "{\"version\": 2}", 0, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local ? c.local : "no local file");
        // Both version files are cleared first so that one case's files cannot leak into the next.
        QFile::remove(site.dir.file("game/mod_devo_version.txt"));
        QFile::remove(site.dir.file("www/mod_devo_version.txt"));
        if (c.local)
            site.dir.write("game/mod_devo_version.txt", c.local);
        if (c.published)
            site.dir.write("www/mod_devo_version.txt", c.published);
        // A fresh shared state and worker per case, so the phase and `FFileList` start empty.
        TDownShared shared;
        TDownLoads worker(false, false, site.Inputs(), shared, site.http, site.clock);
        worker.GetUpgrade();
        EXPECT_EQ(int(worker.FFileList.size()), c.queued);
        EXPECT_EQ(shared.Phase(), c.queued ? dpDownLoad : dpFinish);
        // In the last case both pointers are null, so the expectation is an empty byte array.
        EXPECT_EQ(ReadFile(site.dir.file("game/mod_devo_version.txt")),
                  c.storedAfter ? QByteArray(c.storedAfter) : QByteArray(c.local));
    }
}

TEST(DownManager, ClientRunThenRunsAfterIt) {
    OSTRA_REQUIRE_NGINX();
    ClientSite site;
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    site.dir.write("game/env.json", "to be refreshed");
    TDownManager manager(site.Services());

    // While a run is going, the view's tree is disabled.
    manager.OpenDown(false);
    EXPECT_FALSE(site.view.treeEnabled);
    manager.OpenDown(true);  // one run at a time: dropped
    // This waits for `RunClosed`, which the manager emits only after its worker is released.
    ASSERT_TRUE(test::RunToTheEnd(manager));
    EXPECT_FALSE(manager.Running());
    EXPECT_TRUE(site.view.treeEnabled);
    EXPECT_EQ(ReadFile(site.dir.file("game/Game.exe")), "full");
    EXPECT_EQ(ReadFile(site.dir.file("game/data/map.txt")), "map 2");  // the patch came second
    EXPECT_EQ(site.view.statusLines.last(), "更新完成...");
    EXPECT_EQ(site.view.labelColour, QColor(0, 255, 0));
    EXPECT_EQ(site.view.Progress(view::ProgressBar::All).position,
              site.view.Progress(view::ProgressBar::All).maximum);
    // The refresh replaced the placeholder text with compact JSON built from the run inputs:
    // channel 31, GM 4, plus `oper_mode` 1.
    const auto env = launch::ReadEnvironmentFile(site.dir.file("game/env.json"));
    ASSERT_TRUE(env.has_value());
    EXPECT_EQ(env->text, "{\"channel\":31,\"gm\":4,\"oper_mode\":1}");

    // Up to date: a client run after a completed one checks again and fetches nothing.
    manager.OpenDown(false);
    ASSERT_TRUE(test::RunToTheEnd(manager));
    // `filter` matches substrings, but `/mod_devo_patch.zip` does not contain `/mod_devo.zip`, so
    // this counts only the full package.
    EXPECT_EQ(site.Requests().filter("/mod_devo.zip").size(), 1);
    EXPECT_EQ(site.Requests().filter("/mod_devo_version.txt").size(), 2);

    // The repair button fetches the full package although the game program is there.
    QFile::remove(site.dir.file("game/data/old.txt"));
    // The second argument marks a repair. Only the full package holds `old.txt`, so its return
    // proves the full package was fetched again.
    manager.OpenDown(false, true);
    ASSERT_TRUE(test::RunToTheEnd(manager));
    EXPECT_EQ(site.Requests().filter("/mod_devo.zip").size(), 2);
    EXPECT_EQ(ReadFile(site.dir.file("game/data/old.txt")), "old");
}

// The handler blocks until `release` is set, which holds the worker inside its version request
// while the manager is destroyed at the end of the inner scope.
TEST(DownManager, ShutdownStopsARunningWorker) {
    TempDir dir;
    std::atomic<bool> release{false};  // outlives the server, whose handler reads it
    std::atomic<bool> asked{false};
    devserver::HttpServer server;
    server.server().Get("/mod_devo_version.txt",
                        [&](const httplib::Request&, httplib::Response& r) {
                            asked = true;
                            while (!release) QThread::msleep(5);
                            r.set_content("{}", "text/plain");
                        });
    ASSERT_GT(server.Start(), 0);
    platform::QtHttpClient http;
    platform::SystemClock clock;
    QElapsedTimer elapsed;
    {
        TDownRunInputs in;
        in.winURL = server.base() + "/";
        in.gameDir = dir.file("game/");
        // There is no view getter and no prompt: the run never reaches the display, since the
        // manager dies first.
        TDownManager manager({{}, nullptr, &http, &clock, [&] { return in; }});
        manager.OpenDown(false);
        // The clock starts only once the handler has been entered, so it measures the destructor,
        // not the connection.
        ASSERT_TRUE(test::WaitUntil([&] { return asked.load(); }));
        elapsed.start();
    }
    // Leaving the scope destroyed the manager, and it must return within 3 s even though the
    // request is still blocked.
    EXPECT_LT(elapsed.elapsed(), 3000);
    // This lets the handler return so the server can stop when it is destroyed.
    release = true;
}

// `winURL` comes from the first `modData` entry and `resVer` from the mod info. The game and home
// paths gain a trailing slash, the exe path is kept as given, and the runner comes from the
// settings.
TEST(DownManager, RunInputsFromTheLauncherState) {
    state::TLauncherState state;
    state.game.g_sVornPath = "/games/ostra";
    state.game.g_sGameType = "vn25D";
    state.g_ConfigRecord.nGMChannel = 9;
    state.settings.g_sWindowsRunner = "wine";
    catalogue::TServerInfo info;
    QString gameType;
    ASSERT_TRUE(info.FModinfo.InitModinfo(
        R"({"resVer":"?r=2","modData":[{"winURL":"http://cdn.example/pkg/"}]})", gameType));
    // The two path arguments are the launcher's home folder and its program.
    const TDownRunInputs in = MakeDownRunInputs(state, info, "/opt/launcher", "/opt/launcher/l");
    EXPECT_EQ(in.winURL, "http://cdn.example/pkg/");
    EXPECT_EQ(in.resVer, "?r=2");
    EXPECT_EQ(in.gameDir, "/games/ostra/");
    EXPECT_EQ(in.gameType, "vn25D");
    EXPECT_EQ(in.config.nGMChannel, 9);
    EXPECT_EQ(in.homePath, "/opt/launcher/");
    EXPECT_EQ(in.exePath, "/opt/launcher/l");
    EXPECT_EQ(in.windowsRunner, "wine");
}

TEST(DownManager, DisplayTimer) {
    test::RecordingView view;
    TDownManager manager(
        {[&]() -> view::ILauncherView& { return view; }, nullptr, nullptr, nullptr, {}});
    // All three flags are set so that `OnTimer` updates the label and both bars here.
    manager.FLabel = manager.FCurBar = manager.FMaxBar = true;
    TDownShared& shared = manager.Shared();
    TDownLoadFile file;
    file.FFileName = "mod_devo.zip";
    // 1572864 of 3145728 bytes is shown as `1.50 MB/3.00 MB`, which is byte counts divided by
    // 1048576 with two decimals. The label is yellow while downloading.
    file.FWorkCountCur = 3 * 1048576 / 2;
    file.FWorkCountMax = 3 * 1048576;
    shared.SetStatusText("正在下载更新软件...");
    shared.SetPhase(dpDownLoad);
    shared.SetFileCount(2);
    shared.SetCurrent(&file, 0);

    manager.OnTimer();
    EXPECT_EQ(view.statusLines.last(), "正在下载 mod_devo.zip (1.50 MB/3.00 MB)");
    EXPECT_EQ(view.labelColour, QColor(255, 255, 0));
    // Each bar is recorded as (minimum, maximum, position). The current bar takes the file's
    // counts as they are, and the overall bar has the file count, 2, as its maximum.
    EXPECT_EQ(view.progress[view::ProgressBar::Current], std::make_tuple(0, 3145728, 1572864));
    EXPECT_EQ(view.progress[view::ProgressBar::All], std::make_tuple(0, 2, 0));

    // During unpacking the counts are shown unscaled as `(40/100)` and the label turns green. With
    // index 1 the overall bar reads 2 of 2.
    file.FDownLoadStep = dUnZipFile;
    file.FWorkCountCur = 40;
    file.FWorkCountMax = 100;
    shared.SetCurrent(&file, 1);
    manager.OnTimer();
    EXPECT_EQ(view.statusLines.last(), "正在解压缩 mod_devo.zip (40/100)");
    EXPECT_EQ(view.labelColour, QColor(0, 255, 0));
    EXPECT_EQ(view.progress[view::ProgressBar::All], std::make_tuple(0, 2, 2));

    shared.ClearCurrentFile();
    shared.SetStatusText("更新完成...");
    shared.SetPhase(dpFinish);
    manager.OnTimer();
    // At finish with no current file, the overall bar has maximum 0 and position 1.
    EXPECT_EQ(view.progress[view::ProgressBar::All], std::make_tuple(0, 0, 1));
    EXPECT_EQ(view.statusLines.last(), "更新完成...");

    shared.SetPhase(dpDone);
    // In `dpDone` one tick fills both bars (1 of 1 and 100 of 100) and moves the phase on to
    // `dpClosed`.
    manager.OnTimer();
    EXPECT_EQ(view.progress[view::ProgressBar::All], std::make_tuple(0, 1, 1));
    EXPECT_EQ(view.progress[view::ProgressBar::Current], std::make_tuple(0, 100, 100));
    EXPECT_EQ(shared.Phase(), dpClosed);

    bool closed = false;
    QObject::connect(&manager, &TDownManager::RunClosed, [&] { closed = true; });
    // The colour is preset to something else to prove the closing tick sets green again.
    view.labelColour = QColor(1, 2, 3);
    // In `dpClosed` the tick emits `RunClosed` and re-enables the tree.
    manager.OnTimer();
    EXPECT_TRUE(closed);
    EXPECT_EQ(view.labelColour, QColor(0, 255, 0));
    EXPECT_TRUE(view.treeEnabled);
}

// The faults of ordinary client runs and update items, with the real download manager and update
// plan against nginx and hosts that misbehave: a host that sends more than the signed size, one
// that trickles (with a short idle time-out), closing during a transfer, a link and a stale
// resume note planted in a shared game folder, a client program in another letter case, a patch
// the host lacks, and the modes of installed items.
#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "pack_runner.h"
#include "catalogue/server_info.h"
#include "devserver/file_service_server.h"
#include "devserver/http_server.h"
#include "devserver/nginx_server.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/http_download.h"
#include "platform/termination.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "update/download_file.h"
#include "update/download_manager.h"
#include "update/download_support.h"
#include "update/update_manager.h"
#include "update/update_plan.h"

using namespace ostra;
using namespace ostra::update;
using test::Pack;
using test::ReadFile;
using test::TempDir;

namespace {

// A game folder at version 1 and a site publishing version 2, served by nginx.
struct ClientSite {
    // Declared before nginx because members are built in declaration order, and nginx's
    // initializer reads dir.file("www"); swapped, it would use a folder object not yet built.
    TempDir dir;
    // Only built here; each test writes its files first and then calls Start itself.
    devserver::NginxServer nginx{dir.file("www")};
    platform::QtHttpClient http;
    platform::SystemClock clock;
    test::RecordingView view;
    test::RecordingPrompt prompt;
    // The game folder gets no Game.exe here, so each test writes the client program under whatever
    // name its case needs.
    ClientSite() {
        QDir().mkpath(dir.file("game"));
        // The CRLF ending lets tests compare exact bytes to show the installed version file was
        // never rewritten.
        dir.write("game/mod_devo_version.txt", "{\"version\": \"1\"}\r\n");
        dir.write("www/mod_devo_version.txt", "{\"version\": \"2\"}\n");
        // The full package; tests count its requests in the access log to tell a whole fetch from
        // a patch.
        test::MakeZip(dir, dir.file("www/mod_devo.zip"), {{"Game.exe", "full"}});
        test::MakeZip(dir, dir.file("www/mod_devo_patch.zip"), {{"data/map.txt", "map 2"}});
    }
    // ASSERT_TRUE here returns only from Run, not from the calling test, so a failed run still
    // lets the test's later checks report.
    void Run() {
        // The inputs lambda is re-run on demand and always points at the nginx root and this
        // site's game folder, both with a trailing slash.
        TDownManager manager({[this]() -> view::ILauncherView& { return view; }, &prompt, &http,
                              &clock,
                              [this] {
                                  TDownRunInputs in;
                                  in.winURL = nginx.base() + "/";
                                  in.gameDir = dir.file("game/");
                                  in.gameType = "vn";
                                  return in;
                              }});
        manager.OpenDown(false);
        ASSERT_TRUE(test::RunToTheEnd(manager));
    }
    // A substring filter: "mod_devo.zip" does not occur inside "mod_devo_patch.zip", so
    // Packages().filter("mod_devo.zip") counts only full-package requests.
    QStringList Packages() const { return nginx.AccessLog().filter(".zip"); }
};

// Serves the version file and a patch that never ends or trickles.
struct OddSite {
    TempDir dir;
    devserver::HttpServer http;
    // Atomic because httplib runs handlers on its own threads while the test reads the count.
    std::atomic<int> patchRequests{0};
    // Set by the destructor so a provider still waiting between bytes stops at its next 5 ms
    // check.
    std::atomic<bool> release{false};
    int pauseMs = 0;  // 0: the patch never ends and has no length
    OddSite() {
        QDir().mkpath(dir.file("game"));
        dir.write("game/Game.exe", "installed");
        dir.write("game/mod_devo_version.txt", "{\"version\": \"1\"}\r\n");
        http.server().Get("/mod_devo_version.txt",
                          [](const httplib::Request&, httplib::Response& r) {
                              r.set_content("{\"version\": \"2\"}\n", "text/plain");
                          });
        http.server().Get("/mod_devo_patch.zip", [this](const httplib::Request&,
                                                        httplib::Response& r) {
            ++patchRequests;
            // The provider is called again after each return of true; returning false ends the
            // response, which is how the transfer ends once the client hangs up or release is set.
            r.set_chunked_content_provider("application/zip", [this](size_t, httplib::DataSink& s) {
                if (pauseMs == 0) {
                    static const std::string block(16384, 'x');
                    return s.write(block.data(), block.size());
                }
                // With pauseMs 2000 this is up to 400 sleeps of 5 ms, so one byte goes out about
                // every two seconds.
                for (int w = 0; w < pauseMs && !release; w += 5) QThread::msleep(5);
                // Short-circuits: after release nothing is written and false is returned.
                return !release && s.write("t", 1);
            });
        });
        EXPECT_GT(http.Start(), 0);
    }
    // The body runs before members are destroyed, so release is already set when http shuts down
    // and no provider holds it in a long wait.
    ~OddSite() { release = true; }
};

// The 07777 mask keeps the permission bits plus setuid, setgid and sticky; a regular file at
// 0100644 gives "644".
QString ModeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return QString::number(st.st_mode & 07777, 8);
}

}  // namespace

TEST(TransferFaults, AClientProgramInAnotherLetterCaseIsNotFetchedWhole) {
    OSTRA_REQUIRE_NGINX();
    ClientSite site;
    // Only the lower-cased program exists, so a run that compared names by exact case would think
    // the client missing and fetch the full package.
    site.dir.write("game/game.exe", "installed, lower-cased by an unpacker");
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    site.Run();
    EXPECT_EQ(site.Packages().filter("mod_devo.zip").size(), 0)
        << site.Packages().join(' ').toStdString();
    EXPECT_EQ(site.Packages().filter("mod_devo_patch.zip").size(), 1);
    EXPECT_EQ(ReadFile(site.dir.file("game/data/map.txt")), "map 2");
}

TEST(TransferFaults, APatchTheHostLacksLeavesNothingInTheGameFolder) {
    OSTRA_REQUIRE_NGINX();
    ClientSite site;
    site.dir.write("game/Game.exe", "installed");
    QFile::remove(site.dir.file("www/mod_devo_patch.zip"));
    ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
    site.Run();
    // QDir::Hidden also lists dot-files such as a resume note; the expected order relies on QDir's
    // default name sorting.
    const QStringList left = QDir(site.dir.file("game")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({"Game.exe", "mod_devo_version.txt"}));
    // The old version stays recorded, so the next start tries again.
    EXPECT_EQ(ReadFile(site.dir.file("game/mod_devo_version.txt")), "{\"version\": \"1\"}\r\n");
    EXPECT_TRUE(site.view.statusLines.last().startsWith("更新失败"));
}

TEST(TransferFaults, APlantedLinkAndAStaleResumeNoteAreNotWrittenThrough) {
    OSTRA_REQUIRE_NGINX();
    struct Case {
        const char* what;
        bool linkAtThePatch;
        mode_t noteMode;
    };
    const Case cases[] = {
        {"a link at the patch's place", true, 0600},
        {"a note others may write", false, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientSite site;
        site.dir.write("game/Game.exe", "installed");
        ASSERT_TRUE(site.nginx.Start()) << site.nginx.error().toStdString();
        const QString victim = site.dir.write("victim/save.dat", "another user's file");
        const QString patch = site.dir.file("game/mod_devo_patch.zip");
        if (c.linkAtThePatch)
            ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                                QFile::encodeName(patch).constData()),
                      0);
        else
            site.dir.write("game/mod_devo_patch.zip", "PK planted bytes");
        // A note that names this very address and the validator the server gives now, as if a
        // download of ours had begun the file: trusted, it would have the planted bytes
        // continued (or, through the link, the other user's file rewritten).
        const QString url = site.nginx.base() + "/mod_devo_patch.zip";
        // A probe download fetches the validator the server gives now, so the planted note matches
        // the live file in every respect but its origin.
        const QByteArray validator =
            platform::DownloadToFile(QUrl(url), site.dir.file("probe.zip"), {}, {}).validator;
        // An empty validator would make the note not match anyway, and the case would then prove
        // nothing.
        ASSERT_FALSE(validator.isEmpty());
        const QString note = site.dir.write(
            "game/mod_devo_patch.zip.ostra-resume",
            QJsonDocument(QJsonObject{{"url", url}, {"validator", QString::fromLatin1(validator)}})
                .toJson());
        ::chmod(QFile::encodeName(note).constData(), c.noteMode);
        site.Run();
        EXPECT_EQ(ReadFile(victim), "another user's file");
        EXPECT_EQ(ReadFile(site.dir.file("game/data/map.txt")), "map 2");
        // Neither the link nor the planted file may be left at the patch's place after the run.
        EXPECT_FALSE(QFileInfo::exists(patch));
        // Fetched from its first byte: nothing planted was continued.
        EXPECT_FALSE(site.nginx.AccessLog().filter("mod_devo_patch.zip").isEmpty());
    }
}

// OddSite with pauseMs 0 serves 16384-byte blocks endlessly with no length, so only the expected
// size can end the transfer.
TEST(TransferFaults, AHostSendingPastTheSignedSizeIsCutOffAndNotFetchedAgain) {
    OddSite site;
    TDownLoadFile file;
    file.FFileType = ftZip;
    file.FFileName = "mod_devo_patch.zip";
    file.FFullName = site.dir.file("game/mod_devo_patch.zip");
    file.FFilePath = site.dir.file("game/");
    file.FUrl = site.http.base() + "/mod_devo_patch.zip";
    file.FGameType = "vn";
    // A size of 198 and 64 zero hex digits as the SHA-256; the size limit ends the body long
    // before any digest is checked.
    file.FExpected = FileDigest{198, QString(64, u'0')};
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(file.DownLoad(), std::runtime_error);
    // Under ten seconds shows the transfer was cut at the size, not left to run on.
    EXPECT_LT(clock.elapsed(), 10000);
    // One request: an oversized body is not retried.
    EXPECT_EQ(site.patchRequests.load(), 1);
    EXPECT_FALSE(file.FFinish);
    EXPECT_FALSE(QFileInfo::exists(file.FFullName));
    // Neither the partial file nor its resume note may remain.
    EXPECT_FALSE(QFileInfo::exists(file.ResumeNotePath()));
}

TEST(TransferFaults, ATricklingPatchEndsTheRunAfterTheIdleTimeOut) {
    OddSite site;
    // One byte every two seconds, so the first byte would come only after the idle time-out has
    // long passed.
    site.pauseMs = 2000;
    platform::QtHttpClient http;
    platform::SystemClock clock;
    test::RecordingView view;
    QElapsedTimer elapsed;
    elapsed.start();
    {
        // A null prompt: this run must end without asking anything.
        TDownManager manager({[&]() -> view::ILauncherView& { return view; }, nullptr, &http,
                              &clock,
                              [&] {
                                  TDownRunInputs in;
                                  in.winURL = site.http.base() + "/";
                                  in.gameDir = site.dir.file("game/");
                                  in.gameType = "vn";
                                  in.idleTimeoutMs = 150;  // stands for the 60 s of a real run
                                  return in;
                              }});
        manager.OpenDown(false);
        ASSERT_TRUE(test::RunToTheEnd(manager));
    }
    // Checked after the block so the manager's destruction is included; under 1900 ms means the
    // run ended before even one byte arrived.
    EXPECT_LT(elapsed.elapsed(), 1900);
    // At most the two passes of any broken-off transfer.
    EXPECT_GE(site.patchRequests.load(), 1);
    EXPECT_LE(site.patchRequests.load(), 2);
    // The version file still holds version 1 byte for byte, so the next start tries again.
    EXPECT_EQ(ReadFile(site.dir.file("game/mod_devo_version.txt")), "{\"version\": \"1\"}\r\n");
    EXPECT_TRUE(view.statusLines.last().startsWith("更新失败"));
}

TEST(TransferFaults, ClosingDuringAPackageTransferEndsItWithinTwoSeconds) {
    OddSite site;
    // The provider would wait 100 s before its first byte, so only the close can end this
    // transfer.
    site.pauseMs = 100000;
    platform::QtHttpClient http;
    platform::SystemClock clock;
    // Declared outside the block so it survives the manager's destruction.
    QElapsedTimer elapsed;
    {
        TDownManager manager({{}, nullptr, &http, &clock, [&] {
                                  TDownRunInputs in;
                                  in.winURL = site.http.base() + "/";
                                  in.gameDir = site.dir.file("game/");
                                  in.gameType = "vn";
                                  return in;
                              }});
        manager.OpenDown(false);
        // Waits until the patch has been requested, then 100 ms more so the transfer is under way.
        ASSERT_TRUE(test::WaitUntil([&] { return site.patchRequests.load() > 0; }));
        QThread::msleep(100);
        // Started just before the block closes, so it times only the manager's destruction.
        elapsed.start();
    }  // the launcher ends: the manager goes with it
    // The OddSite outlives this check and releases its provider only at the end of the test.
    EXPECT_LT(elapsed.elapsed(), 2000);
}

namespace {

// The update plan's system step over items served by `base`.
struct ItemPlan {
    TempDir dir;
    catalogue::TServerInfo info;
    platform::QtHttpClient http;
    QStringList lines;
    // The 60 s default; each test sets a shorter value before calling Plan.
    int idleTimeoutMs = 60000;
    QString updateKey;
    // Each call builds a fresh plan from the fields as they stand, so idleTimeoutMs and updateKey
    // must be set first; the print lambda captures this, so the ItemPlan must outlive the plan.
    TUpdatePlan Plan() {
        TUpdatePlanServices services;
        services.serverInfo = &info;
        services.print = [this](state::TMessageType, const QString& text) { lines << text; };
        services.tools = {&http, {}, {}};
        services.tools.idleTimeoutMs = idleTimeoutMs;
        services.homePath = dir.file("home");
        services.exePath = dir.file("home/launcher");
        services.writeReplaceScript = [](const ReplaceScriptInputs&) {};
        services.failureNote = dir.file("failed.txt");
        services.updateKey = updateKey;
        return TUpdatePlan(services);
    }
    // Sets only URL, name, folder and the system type; all other item fields keep TUpdateItem's
    // defaults.
    void Add(const QString& url, const QString& file, const QString& path = {}) {
        TUpdateItem& item = info.FUpdateItems.Add();
        item.FUrl = url;
        item.FFileName = file;
        item.FPath = path;
        item.FDownType = catalogue::dtSystem;
    }
};

}  // namespace

TEST(TransferFaults, InstalledItemsHaveOrdinaryModes) {
    OSTRA_REQUIRE_NGINX();
    ItemPlan plan;
    plan.dir.write("www/notes.txt", "plain text");
    plan.dir.write("www/tool.exe", "MZ a Windows program");
    plan.dir.write("www/run", "#!/bin/sh\necho hello\n");
    // Programs come only under the operator's signature over plain http.
    ASSERT_EQ(Pack({"keygen", "-o", plan.dir.file("operator")}), 0);
    // Each item is signed under its place in the game folder, so tool.exe and run are listed as
    // bin/...
    ASSERT_EQ(Pack({"publish", "--key", plan.dir.file("operator.key"), "--version", "1", "--item",
                    "notes.txt=" + plan.dir.file("www/notes.txt"), "--item",
                    "bin/tool.exe=" + plan.dir.file("www/tool.exe"), "--item",
                    "bin/run=" + plan.dir.file("www/run"), plan.dir.file("www")}),
              0);
    // The public key is trimmed because the plan compares it as text.
    plan.updateKey = QString::fromLatin1(ReadFile(plan.dir.file("operator.pub")).trimmed());
    devserver::NginxServer nginx(plan.dir.file("www"));
    ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();
    plan.info.FModinfo.ModeItemAray.winURL = nginx.base() + "/";
    plan.Add(nginx.base() + "/notes.txt", "notes.txt");
    plan.Add(nginx.base() + "/tool.exe", "tool.exe", "bin");
    plan.Add(nginx.base() + "/run", "run", "bin");
    ::umask(022);
    TFileDownManager onDemand;
    plan.Plan().RunFileUpdates(onDemand);
    // Under umask 022 the plain file gets 644 while both programs, the Windows one and the script,
    // get 755.
    EXPECT_EQ(ModeOf(plan.dir.file("home/notes.txt")), "644");
    EXPECT_EQ(ModeOf(plan.dir.file("home/bin/tool.exe")), "755");
    EXPECT_EQ(ModeOf(plan.dir.file("home/bin/run")), "755");
}

TEST(TransferFaults, ItemTransfersEndOnIdleAndWhenTheLauncherCloses) {
    OddSite site;
    // One byte a second against a 150 ms idle time-out; 900 ms leaves room for set-up but not for
    // a second byte.
    site.pauseMs = 1000;
    ItemPlan plan;
    plan.idleTimeoutMs = 150;
    // The endless trickling patch is taken as an item saved under the name slow.dat.
    plan.Add(site.http.base() + "/mod_devo_patch.zip", "slow.dat");
    TFileDownManager onDemand;
    QElapsedTimer elapsed;
    elapsed.start();
    plan.Plan().RunFileUpdates(onDemand);
    EXPECT_LT(elapsed.elapsed(), 900);
    EXPECT_TRUE(plan.lines.contains("更新失败：slow.dat"));
    EXPECT_FALSE(QFileInfo::exists(plan.dir.file("home/slow.dat")));

    // With the real time-out the close button ends the wait: the main thread's events go on
    // (the timer below is one), and the transfer stops soon after the request.
    ItemPlan closing;
    // A second item on the same slow host must also be cut short within the bound once the close
    // is requested.
    closing.Add(site.http.base() + "/mod_devo_patch.zip", "slow.dat");
    closing.Add(site.http.base() + "/mod_devo_patch.zip", "slow2.dat");
    // Ticks every 10 ms count how often the main event loop ran while the items were waiting.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    // The close is requested 300 ms in, while the first item is still waiting for bytes.
    QTimer::singleShot(300, [] { platform::RequestTermination(); });
    elapsed.restart();
    closing.Plan().RunFileUpdates(onDemand);
    // 2300 ms leaves about two seconds after the close for the transfers to stop.
    EXPECT_LT(elapsed.elapsed(), 2300);
    // More than ten ticks show the main thread's events kept running during the wait.
    EXPECT_GT(ticks, 10);
    EXPECT_FALSE(QFileInfo::exists(closing.dir.file("home/slow.dat")));
    // RequestTermination is a free function with no object, so the request is withdrawn before
    // later tests run.
    platform::WithdrawTerminationRequest();
}

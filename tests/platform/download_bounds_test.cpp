// Transfers that end: at the document's known size (signed, or announced by the server), after an
// idle time-out that the test makes short, and at once when the launcher is asked to end; and a
// download that never writes through a link planted at its place.
#include <httplib.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "devserver/file_service_server.h"
#include "devserver/http_server.h"
#include "devserver/nginx_server.h"
#include "platform/http_download.h"
#include "platform/own_file.h"
#include "platform/termination.h"
#include "support/temp_dir.h"

using namespace ostra;
using platform::DownloadOutcome;
using test::ReadFile;
using test::TempDir;

namespace {

// A host that sends no length and never ends (until the client goes), or one byte every
// `pauseMs`, `bytes` in all.
struct OddHost {
    // Started in the constructor; the handlers below run on its threads.
    devserver::HttpServer http;
    // Counts the bytes handed to the endless response, so a test can bound how long the client
    // kept reading after its limit.
    std::atomic<qint64> sent{0};
    // Set by the destructor before the members are destroyed, so handlers that wait stop waiting
    // and the server can shut down.
    std::atomic<bool> release{false};
    OddHost() {
        // A chunked response announces no Content-Length; each call writes a further 16384-byte
        // block, and it ends only when a write fails because the client has gone.
        http.server().Get("/endless", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("application/zip", [this](size_t, httplib::DataSink& s) {
                static const std::string block(16384, 'x');
                sent += qint64(block.size());
                return s.write(block.data(), block.size());
            });
        });
        // Announces a Content-Length of `bytes` and sends one byte per call after a pause of
        // `pauseMs`, slept in 5 ms steps; for example pause=40&bytes=12 gives 12 bytes, about 40
        // ms apart.
        http.server().Get("/trickle", [this](const httplib::Request& q, httplib::Response& r) {
            const int pauseMs = std::stoi(q.get_param_value("pause"));
            const size_t bytes = std::stoul(q.get_param_value("bytes"));
            r.set_content_provider(
                bytes, "application/zip", [this, pauseMs](size_t, size_t, httplib::DataSink& s) {
                    for (int waited = 0; waited < pauseMs && !release; waited += 5)
                        QThread::msleep(5);
                    // Once released, the provider returns false so the server drops the response
                    // instead of waiting again.
                    return !release && s.write("t", 1);
                });
        });
        // Announces 1000 bytes, sends the first 10, then blocks until release, so the transfer
        // stalls with the connection open and would not end by itself.
        http.server().Get("/stall", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(1000, "application/zip",
                                   [this](size_t offset, size_t, httplib::DataSink& s) {
                                       if (offset == 0)
                                           return s.write("0123456789", 10);
                                       while (!release) QThread::msleep(5);
                                       return false;
                                   });
        });
        // EXPECT rather than ASSERT, because a constructor cannot return from a failing ASSERT.
        EXPECT_GT(http.Start(), 0);
    }
    ~OddHost() { release = true; }
    QUrl url(const QString& path) const { return QUrl(http.base() + path); }
};

// Builds options that cap the download at `size` bytes, optionally resuming from the file already
// on disk.
platform::DownloadOptions Known(qint64 size, bool resume = false) {
    platform::DownloadOptions o;
    o.knownSize = size;
    o.resume = resume;
    return o;
}

}  // namespace

// The host would send forever with no length; the download must stop at the 198-byte cap as too
// long, having written no more than that and having let the host send under 64 MiB within 10 s.
TEST(DownloadBounds, AHostWithoutALengthStopsAtTheKnownSize) {
    OddHost host;
    TempDir dir;
    const QString out = dir.file("mod_devo_patch.zip");
    QElapsedTimer clock;
    clock.start();
    const auto r = platform::DownloadToFile(host.url("/endless"), out, Known(198), {});
    EXPECT_EQ(r.outcome, DownloadOutcome::Failed);
    EXPECT_TRUE(r.tooLong);
    EXPECT_LE(r.written, 198);
    EXPECT_LE(QFileInfo(out).size(), 198);
    EXPECT_LT(host.sent.load(), 64 << 20);  // not read on for long
    EXPECT_LT(clock.elapsed(), 10000);
}

// The server announces 5000 bytes; when a resume adds the file already on disk, the total is
// compared with the cap, so 1000 on disk plus 4000 remaining is refused under a cap of 4000.
TEST(DownloadBounds, AnAnnouncedLengthBeyondTheKnownSizeIsRefusedBeforeAByteIsWritten) {
    TempDir dir;
    dir.write("www/pkg.zip", QByteArray(5000, 'p'));
    devserver::FileService files(dir.file("www"));
    devserver::HttpServer http;
    files.Register(http.server());
    ASSERT_GT(http.Start(), 0);
    const QUrl url(http.base() + "/pkg.zip");
    struct Case {
        const char* what;
        qint64 known;
        QByteArray onDisk;  // resumed from
        bool complete;
    };
    const Case cases[] = {
        {"longer than signed", 4999, {}, false},
        {"exactly the signed size", 5000, {}, true},
        {"resumed, rest longer than signed", 4000, QByteArray(1000, 'p'), false},
        {"resumed, the file on disk already past the size", 500, QByteArray(1000, 'p'), false},
        {"resumed to the signed size", 5000, QByteArray(1000, 'p'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the resume base, or an empty file, in place of the previous case's output; resume
        // is asked for only when there is something on disk.
        const QString out = dir.write("out.zip", c.onDisk);
        const auto r = platform::DownloadToFile(url, out, Known(c.known, !c.onDisk.isEmpty()), {});
        EXPECT_EQ(r.complete(), c.complete) << r.error.toStdString();
        // Every refusal in these cases is a length refusal, so tooLong is set exactly when the
        // download does not complete, and the file on disk stays as it was.
        EXPECT_EQ(r.tooLong, !c.complete);
        if (c.complete)
            EXPECT_EQ(ReadFile(out), QByteArray(5000, 'p'));
        else
            EXPECT_EQ(ReadFile(out), c.onDisk);
    }
}

// nginx announces 300000 bytes against a cap of 198, so nothing may be written and no file is
// created; the same URL with the true size must complete.
TEST(DownloadBounds, NginxAnswerLongerThanTheSignedSizeIsRefused) {
    if (devserver::NginxServer::Binary().isEmpty())
        GTEST_SKIP() << "nginx is not installed (package nginx-light)";
    TempDir dir;
    dir.write("www/pkg.zip", QByteArray(300000, 'n'));
    devserver::NginxServer nginx(dir.file("www"));
    ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();
    const QString out = dir.file("pkg.zip");
    const auto r = platform::DownloadToFile(QUrl(nginx.base() + "/pkg.zip"), out, Known(198), {});
    EXPECT_EQ(r.outcome, DownloadOutcome::Failed);
    EXPECT_TRUE(r.tooLong);
    EXPECT_FALSE(QFileInfo::exists(out));
    const auto whole =
        platform::DownloadToFile(QUrl(nginx.base() + "/pkg.zip"), out, Known(300000), {});
    EXPECT_TRUE(whole.complete()) << whole.error.toStdString();
}

// With a one-second gap before each byte, the 150 ms idle limit must end the transfer before even
// the first byte arrives, well under 900 ms.
TEST(DownloadBounds, IdleTimeOutEndsATrickleButNotASlowSteadyTransfer) {
    OddHost host;
    TempDir dir;
    platform::DownloadOptions options;
    options.idleTimeoutMs = 150;
    QElapsedTimer clock;
    clock.start();
    const auto trickle = platform::DownloadToFile(host.url("/trickle?pause=1000&bytes=50"),
                                                  dir.file("t"), options, {});
    EXPECT_FALSE(trickle.complete());
    EXPECT_TRUE(trickle.error.contains("no byte")) << trickle.error.toStdString();
    EXPECT_LT(clock.elapsed(), 900);

    // A byte every 40 ms never lets 150 ms pass idle: the transfer takes longer than the
    // time-out in all, and still completes.
    options.idleTimeoutMs = 300;
    // 12 bytes at 40 ms pauses take about 480 ms in all, longer than the 300 ms limit set above,
    // yet no gap reaches it, so the transfer completes.
    const auto steady = platform::DownloadToFile(host.url("/trickle?pause=40&bytes=12"),
                                                 dir.file("s"), options, {});
    EXPECT_TRUE(steady.complete()) << steady.error.toStdString();
    EXPECT_EQ(ReadFile(dir.file("s")), QByteArray(12, 't'));
}

TEST(DownloadBounds, TheLauncherEndingStopsATransferOnTheMainThread) {
    OddHost host;
    TempDir dir;
    // A 10 ms timer counts main-thread event rounds; over a wait of about 200 ms it should tick
    // about 20 times, so more than 5 shows events were processed while the transfer waited.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    // The close button of the main window asks the launcher to end while the transfer waits.
    QTimer::singleShot(200, [] { platform::RequestTermination(); });
    QElapsedTimer clock;
    clock.start();
    const auto r = platform::DownloadToFile(host.url("/stall"), dir.file("s"), {}, {});
    EXPECT_EQ(r.outcome, DownloadOutcome::Interrupted);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_GT(ticks, 5);  // the main thread's events went on during the wait

    // Asked to end before: no transfer starts waiting at all.
    clock.restart();
    // The termination request is still standing, so this download must not complete and must
    // return within a second.
    const auto later = platform::DownloadToFile(host.url("/stall"), dir.file("l"), {}, {});
    EXPECT_NE(later.outcome, DownloadOutcome::Complete);
    EXPECT_LT(clock.elapsed(), 1000);
    // Clears the request so the stop-flag check below and any later test are not interrupted.
    platform::WithdrawTerminationRequest();

    // The caller's own stop flag does the same.
    std::atomic<bool> stop{false};
    platform::DownloadOptions options;
    // The caller's flag is set 100 ms in, while the stall handler keeps the transfer waiting.
    options.stop = &stop;
    QTimer::singleShot(100, [&] { stop = true; });
    clock.restart();
    const auto flagged = platform::DownloadToFile(host.url("/stall"), dir.file("f"), options, {});
    EXPECT_EQ(flagged.outcome, DownloadOutcome::Interrupted);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(DownloadBounds, ALinkAtTheDownloadPlaceIsReplacedNotWrittenThrough) {
    TempDir dir;
    dir.write("www/pkg.zip", "the package");
    devserver::FileService files(dir.file("www"));
    devserver::HttpServer http;
    files.Register(http.server());
    ASSERT_GT(http.Start(), 0);
    const QString victim = dir.write("other-user/notes.txt", "someone else's file");
    // Each mode gets its own place, because the first iteration leaves a regular file at a.zip or
    // b.zip where the other would need a fresh link.
    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resumed" : "whole");
        const QString place = dir.file(resume ? "game/a.zip" : "game/b.zip");
        // The game folder must exist before a link can be created inside it.
        QDir().mkpath(dir.file("game"));
        ASSERT_EQ(
            ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(place).constData()),
            0);
        platform::DownloadOptions options;
        options.resume = resume;
        const auto r = platform::DownloadToFile(QUrl(http.base() + "/pkg.zip"), place, options, {});
        EXPECT_TRUE(r.complete()) << r.error.toStdString();
        EXPECT_EQ(ReadFile(victim), "someone else's file");
        EXPECT_FALSE(QFileInfo(place).isSymLink());
        EXPECT_EQ(ReadFile(place), "the package");
    }
    // A second name of a file (a hard link) is not ours to write either.
    const QString hard = dir.file("game/c.zip");
    // A hard link gives the victim's data a second name; IsOwnPrivateFile must reject it, and a
    // resumed download must replace it rather than write into the shared file.
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(hard).constData()),
              0);
    EXPECT_FALSE(platform::IsOwnPrivateFile(hard));
    platform::DownloadOptions options;
    options.resume = true;
    EXPECT_TRUE(
        platform::DownloadToFile(QUrl(http.base() + "/pkg.zip"), hard, options, {}).complete());
    EXPECT_EQ(ReadFile(victim), "someone else's file");
    EXPECT_EQ(ReadFile(hard), "the package");
}

// The served folder is empty, so the host answers 404; even with resume asked for, no file may be
// left at the download place.
TEST(DownloadBounds, AFileTheHostLacksLeavesNothing) {
    TempDir dir;
    devserver::FileService files(dir.file("www"));
    QDir().mkpath(dir.file("www"));
    devserver::HttpServer http;
    files.Register(http.server());
    ASSERT_GT(http.Start(), 0);
    const QString out = dir.file("game/mod_devo_patch.zip");
    QDir().mkpath(dir.file("game"));
    platform::DownloadOptions options;
    options.resume = true;
    const auto r =
        platform::DownloadToFile(QUrl(http.base() + "/mod_devo_patch.zip"), out, options, {});
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(QFileInfo::exists(out));
}

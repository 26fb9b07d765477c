// DownloadToFile against the reference file service (ranges, broken-off answers) and nginx
// (redirect chains, ranges as an operator's server does them).
#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include "devserver/file_service_server.h"
#include "devserver/http_server.h"
#include "devserver/nginx_server.h"
#include "platform/http_download.h"
#include "support/temp_dir.h"

using namespace ostra;
using platform::DownloadOutcome;
using test::ReadFile;
using test::TempDir;

namespace {

// Deterministic test bytes. The i / 251 term shifts the pattern every 251 bytes, so it does not
// repeat every 256 positions the way i * 7 alone would, and a chunk written at the wrong offset
// shows as a mismatch.
QByteArray Content(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// Members are built in declaration order: dir exists before files takes its "www" folder, and
// content is filled before the constructor writes it to www/pkg.zip. The server starts last, with
// the routes registered.
struct Served {
    TempDir dir;
    devserver::FileService files{dir.file("www")};
    devserver::HttpServer http;
    QByteArray content = Content(300000);
    Served() {
        dir.write("www/pkg.zip", content);
        files.Register(http.server());
        EXPECT_GT(http.Start(), 0);
    }
    QUrl url(const QString& path = "/pkg.zip") const { return QUrl(http.base() + path); }
};

// begin stays -2 until the first callback stores the announced size, data sums every chunk length,
// and ends counts the final callback.
struct Counted {
    qint64 begin = -2, data = 0;
    int ends = 0;
    platform::DownloadEvents events() {
        return {[this](qint64 n) { begin = n; }, [this](qint64 n) { data += n; },
                [this] { ++ends; }};
    }
};

// Options that continue from whatever is already in the output file.
platform::DownloadOptions Resume() {
    platform::DownloadOptions o;
    o.resume = true;
    return o;
}

}  // namespace

TEST(HttpDownload, WholeFileWithEvents) {
    Served s;
    Counted c;
    const QString out = s.dir.file("out.zip");
    // Without the resume option, the existing output is replaced rather than appended to.
    s.dir.write("out.zip", "old content is replaced");
    const auto r = platform::DownloadToFile(s.url(), out, {}, c.events());
    EXPECT_TRUE(r.complete()) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(ReadFile(out), s.content);
    // The first event announces the full 300000 bytes. The log then shows a single request with no
    // range.
    EXPECT_EQ(c.begin, s.content.size());
    EXPECT_EQ(c.data, s.content.size());
    EXPECT_EQ(c.ends, 1);
    EXPECT_EQ(s.files.Log(), QStringList{"/pkg.zip"});
}

TEST(HttpDownload, BrokenOffAnswerIsResumedFromThePartialFile) {
    Served s;
    // The service cuts its answer for /pkg.zip off after 100000 bytes.
    s.files.AddBreak("/pkg.zip", 100000);
    const QString out = s.dir.file("out.zip");
    Counted first;
    // With resume on and no output file yet, the request asks for bytes=0-, as the first log entry
    // shows.
    const auto r1 = platform::DownloadToFile(s.url(), out, Resume(), first.events());
    EXPECT_EQ(r1.outcome, DownloadOutcome::Interrupted);
    EXPECT_EQ(r1.written, 100000);
    // A broken-off answer never reports the end, but the 100000 bytes received stay on disk.
    EXPECT_EQ(first.ends, 0);
    EXPECT_EQ(ReadFile(out), s.content.left(100000));

    Counted second;
    const auto r2 = platform::DownloadToFile(s.url(), out, Resume(), second.events());
    EXPECT_TRUE(r2.complete()) << r2.error.toStdString();
    EXPECT_EQ(r2.status, 206);
    // The second request announces 300000 - 100000 = 200000, the size of the 206 answer's
    // remainder.
    EXPECT_EQ(second.begin, 200000);  // only the remaining part counts
    EXPECT_EQ(ReadFile(out), s.content);
    EXPECT_EQ(s.files.Log().first(), "/pkg.zip bytes=0-");
    EXPECT_EQ(s.files.Log().last(), "/pkg.zip bytes=100000-");

    // The file is whole already: the server says there is nothing after its end.
    const auto r3 = platform::DownloadToFile(s.url(), out, Resume(), {});
    // The third request asks for bytes=300000-, which has no content. This still counts as
    // complete, with nothing written.
    EXPECT_TRUE(r3.complete()) << r3.error.toStdString();
    EXPECT_EQ(r3.written, 0);
    EXPECT_EQ(ReadFile(out), s.content);
}

TEST(HttpDownload, ErrorsNeverReachTheFile) {
    Served s;
    // dir.write returns the path of the file it wrote, "partial" here.
    const QString out = s.dir.write("out.zip", "partial");
    const auto missing = platform::DownloadToFile(s.url("/none.zip"), out, Resume(), {});
    EXPECT_EQ(missing.outcome, DownloadOutcome::Failed);
    EXPECT_EQ(missing.status, 404);
    // A 404 answer, even with resume on, leaves the existing partial file unchanged.
    EXPECT_EQ(ReadFile(out), "partial");

    const auto refused =
        platform::DownloadToFile(QUrl("http://127.0.0.1:1/x"), s.dir.file("r.zip"), {}, {});
    EXPECT_EQ(refused.outcome, DownloadOutcome::Failed);

    // Addresses from pages and catalogues must not read local files.
    const auto local = platform::DownloadToFile(QUrl::fromLocalFile(s.dir.file("www/pkg.zip")),
                                                s.dir.file("l.zip"), {}, {});
    // A file: URL fails without touching the destination, so l.zip holds nothing.
    EXPECT_EQ(local.outcome, DownloadOutcome::Failed);
    EXPECT_TRUE(ReadFile(s.dir.file("l.zip")).isEmpty());
}

TEST(HttpDownload, ServerIgnoringRangesStartsTheFileOver) {
    TempDir dir;
    devserver::HttpServer http;
    // Chunked, so the library cannot cut the body to the range either.
    http.server().Get("/whole", [](const httplib::Request&, httplib::Response& r) {
        r.status = 200;
        r.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                           // The first call writes all 18 bytes, and any later
                                           // call ends the stream.
                                           if (offset == 0)
                                               sink.write("the whole document", 18);
                                           else
                                               sink.done();
                                           return true;
                                       });
    });
    ASSERT_GT(http.Start(), 0);
    const QString out = dir.write("out", "the wh");
    const auto r = platform::DownloadToFile(QUrl(http.base() + "/whole"), out, Resume(), {});
    EXPECT_TRUE(r.complete()) << r.error.toStdString();
    // The 6-byte "the wh" already on disk is discarded rather than prefixed, so the 200 answer
    // replaces the file.
    EXPECT_EQ(ReadFile(out), "the whole document");
}

TEST(HttpDownload, StopsWhenItsThreadIsAskedTo) {
    TempDir dir;
    std::atomic<bool> release{false};  // outlives the server, whose handler reads it
    devserver::HttpServer http;
    http.server().Get("/stall", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(1000, "application/octet-stream",
                               [&](size_t offset, size_t, httplib::DataSink& sink) {
                                   // Sends 10 bytes, then blocks the server thread until `release`
                                   // is set. Returning false then aborts the answer.
                                   if (offset == 0)
                                       return sink.write("0123456789", 10);
                                   while (!release) QThread::msleep(5);
                                   return false;
                               });
    });
    ASSERT_GT(http.Start(), 0);
    platform::DownloadResult result;
    // The download runs on its own QThread, so that requestInterruption reaches it while it waits
    // for data.
    QThread* worker = QThread::create([&] {
        result = platform::DownloadToFile(QUrl(http.base() + "/stall"), dir.file("s"), {}, {});
    });
    QElapsedTimer clock;
    clock.start();
    worker->start();
    while (QFileInfo(dir.file("s")).size() < 10 && clock.elapsed() < 5000) QThread::msleep(5);
    // Interrupts only after the first 10 bytes reached disk, or after 5 s, so the stop lands in
    // the middle of the body.
    worker->requestInterruption();
    EXPECT_TRUE(worker->wait(5000));
    // Releasing after the worker has finished lets the blocked handler return, so the server can
    // shut down at the end of the test.
    release = true;
    delete worker;
    EXPECT_EQ(result.outcome, DownloadOutcome::Interrupted);
    EXPECT_EQ(result.error, "interrupted");
    // Finishing within 5 s shows the download stopped on request instead of waiting for the
    // stalled server.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(HttpDownload, NginxRedirectChainAndRanges) {
    if (devserver::NginxServer::Binary().isEmpty())
        GTEST_SKIP() << "nginx is not installed (package nginx-light)";
    TempDir dir;
    const QByteArray content = Content(500000);
    dir.write("www/pkg.zip", content);
    devserver::NginxServer nginx(dir.file("www"));
    ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();

    // Five redirects are followed, six are not.
    const QString out = dir.file("out.zip");
    // With the file already whole from this step, the next call with /hop5 must fail.
    const auto hops = platform::DownloadToFile(QUrl(nginx.base() + "/hop4/pkg.zip"), out, {}, {});
    EXPECT_TRUE(hops.complete()) << hops.error.toStdString();
    EXPECT_EQ(ReadFile(out), content);
    EXPECT_EQ(platform::DownloadToFile(QUrl(nginx.base() + "/hop5/pkg.zip"), out, {}, {}).outcome,
              DownloadOutcome::Failed);

    // A partial file is continued through the chain, the range asked again after each hop.
    dir.write("out.zip", content.left(123456));
    const auto r =
        platform::DownloadToFile(QUrl(nginx.base() + "/hop2/pkg.zip"), out, Resume(), {});
    EXPECT_TRUE(r.complete()) << r.error.toStdString();
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(ReadFile(out), content);
    // The range is requested again at the final address: 500000 - 123456 = 376544 bytes sent with
    // status 206.
    EXPECT_TRUE(nginx.AccessLog().contains("/pkg.zip bytes=123456- 206 376544"))
        << nginx.AccessLog().join("\n").toStdString();
}

namespace {

QByteArray Sha256Of(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A partial file of the first document, then the resume with the first answer's validator:
// against an unchanged server the rest comes (206), against a changed one the whole new file.
void ResumeWithValidator(const QUrl& url, const QString& out, const QString& served,
                         const QByteArray& first, const QByteArray& changed, qint64 cut) {
    platform::DownloadOptions options = Resume();
    options.sha256 = true;
    // Removed so that the first download is a whole one and yields both a digest and a validator.
    QFile::remove(out);
    const auto whole = platform::DownloadToFile(url, out, options, {});
    ASSERT_TRUE(whole.complete()) << whole.error.toStdString();
    EXPECT_EQ(whole.sha256, Sha256Of(first));
    // The validator from this answer is sent back below as ifRange.
    ASSERT_FALSE(whole.validator.isEmpty());

    struct Case {
        const char* name;
        bool change;
        QByteArray expected;
        int status;
    };
    const Case cases[] = {{"unchanged", false, first, 206}, {"changed", true, changed, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // WriteOnly truncates, so each case starts again from exactly the first `cut` bytes of
            // the first document.
            QFile part(out);
            ASSERT_TRUE(part.open(QIODevice::WriteOnly));
            part.write(first.left(cut));
        }
        if (c.change) {
            QFile file(served);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(changed);
            file.flush();
            // Another time as well as another size: the validator must differ.
            file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                             QFileDevice::FileModificationTime);
            file.close();
        }
        platform::DownloadOptions again = options;
        // If-Range carries the first answer's validator. If it still matches, the server sends the
        // rest; otherwise it sends the whole new file.
        again.ifRange = whole.validator;
        const auto r = platform::DownloadToFile(url, out, again, {});
        EXPECT_TRUE(r.complete()) << r.error.toStdString();
        EXPECT_EQ(r.status, c.status);
        // restarted is true only when the server sent the whole file in place of the range.
        EXPECT_EQ(r.restarted, c.change);
        EXPECT_EQ(ReadFile(out), c.expected);
        EXPECT_EQ(r.sha256, Sha256Of(c.expected));  // the part on disk is in the digest
    }
}

}  // namespace

TEST(HttpDownload, IfRangeKeepsOrRestartsThePartialFile) {
    Served s;
    ResumeWithValidator(s.url(), s.dir.file("out.zip"), s.dir.file("www/pkg.zip"), s.content,
                        Content(250000).toBase64().left(250000), 120000);
    // One If-Range entry is logged for each of the two cases.
    EXPECT_EQ(s.files.IfRangeLog().size(), 2);
}

TEST(HttpDownload, IfRangeAgainstNginx) {
    if (devserver::NginxServer::Binary().isEmpty())
        GTEST_SKIP() << "nginx is not installed (package nginx-light)";
    TempDir dir;
    const QByteArray content = Content(400000);
    dir.write("www/pkg.zip", content);
    devserver::NginxServer nginx(dir.file("www"));
    ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();
    ResumeWithValidator(QUrl(nginx.base() + "/pkg.zip"), dir.file("out.zip"),
                        dir.file("www/pkg.zip"), content, Content(300000).toBase64(), 150000);
}

TEST(HttpDownload, WholeFileAlreadyOnDiskIsHashed) {
    Served s;
    const QString out = s.dir.file("out.zip");
    // The whole file is already on disk, so the resume range starts at its end.
    s.dir.write("out.zip", s.content);
    platform::DownloadOptions options = Resume();
    options.sha256 = true;
    const auto r = platform::DownloadToFile(s.url(), out, options, {});
    EXPECT_TRUE(r.complete()) << r.error.toStdString();
    EXPECT_EQ(r.written, 0);
    // Nothing is downloaded, yet the digest covers the bytes already on disk.
    EXPECT_EQ(r.sha256, Sha256Of(s.content));
}

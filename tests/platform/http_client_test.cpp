// The HTTP client against a small server on 127.0.0.1: bounds, time-outs and redirects.
#include <httplib.h>

#include <gtest/gtest.h>

#include "devserver/http_server.h"
#include "platform/http_client.h"
#include "platform/http_download.h"
#include "support/temp_dir.h"

using namespace ostra;

TEST(HttpClient, BoundsTimeOutsAndRedirects) {
    devserver::HttpServer server;
    auto& s = server.server();
    // Serves 3000 bytes, three times the 1000-byte cap set below.
    s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(3000, 'x'), "text/plain");
    });
    s.Get("/stall", [](const httplib::Request&, httplib::Response& r) {
        // Announces 100 bytes, then sleeps 1.5 s and returns false without sending any. The 300 ms
        // idle timeout therefore fires first.
        r.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return false;
        });
    });
    // Routes /hop0 to /hop7 each redirect to the next number, and /hop8 answers "end". From hop3
    // that is 5 redirects (3→4→5→6→7→8); from hop0 it is 8.
    for (int i = 0; i < 8; ++i)
        s.Get("/hop" + std::to_string(i), [i](const httplib::Request&, httplib::Response& r) {
            r.set_redirect("/hop" + std::to_string(i + 1));
        });
    s.Get("/hop8", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("end", "text/plain");
    });
    s.Post("/form", [](const httplib::Request& q, httplib::Response& r) {
        // Echoes the Content-Type header and the raw body, so the test sees both exactly as they
        // arrived.
        r.set_content(q.get_header_value("Content-Type") + "|" + q.body, "text/plain");
    });
    ASSERT_GT(server.Start(), 0);
    platform::QtHttpClient http;
    const QString base = server.base();

    platform::HttpOptions small;
    small.maxBodyBytes = 1000;
    // An oversized body fails and keeps nothing of what was read. Default options, checked next,
    // accept the same 3000 bytes.
    platform::HttpResult big = http.Get(QUrl(base + "/big"), small);
    EXPECT_FALSE(big.ok);
    EXPECT_TRUE(big.body.isEmpty());
    EXPECT_TRUE(http.Get(QUrl(base + "/big"), {}).ok);

    platform::HttpOptions impatient;
    impatient.idleTimeoutMs = 300;
    EXPECT_FALSE(http.Get(QUrl(base + "/stall"), impatient).ok);

    // At most five redirects are followed.
    EXPECT_TRUE(http.Get(QUrl(base + "/hop3"), {}).ok);
    // Five hops land on /hop8's content. The eight hops from /hop0 exceed the limit.
    EXPECT_EQ(http.Get(QUrl(base + "/hop3"), {}).body, "end");
    EXPECT_FALSE(http.Get(QUrl(base + "/hop0"), {}).ok);

    // The form body is sent as given: "%E4" arrives unchanged, with the form content type.
    platform::HttpResult posted = http.PostForm(QUrl(base + "/form"), "a=1&b=%E4", {});
    EXPECT_EQ(posted.body, "application/x-www-form-urlencoded|a=1&b=%E4");
    // Nothing listens on port 1, so the connection fails.
    EXPECT_FALSE(http.Get(QUrl("http://127.0.0.1:1/none"), {}).ok);
}

TEST(HttpClient, OnlyWebAddressesAreRequested) {
    // Other schemes, relative paths, a host-less http address and the empty string are all
    // refused.
    const char* refused[] = {"file:///etc/passwd", "FILE:///etc/hostname",
                             "data:text/plain,hi", "ftp://127.0.0.1/x",
                             "qrc:/skin.txt",      "javascript:alert(1)",
                             "/etc/passwd",        "index.html",
                             "http:///no-host",    ""};
    platform::QtHttpClient http;
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        const QUrl url(QString::fromLatin1(address));
        // Each address gives a non-empty reason. Get, PostForm and DownloadToFile then all fail
        // with the same "not an http or https address" prefix, and Get returns no body.
        EXPECT_FALSE(platform::RefusedAddress(url).isEmpty());
        const platform::HttpResult get = http.Get(url, {});
        EXPECT_FALSE(get.ok);
        EXPECT_TRUE(get.error.startsWith("not an http or https address"))
            << get.error.toStdString();
        EXPECT_TRUE(get.body.isEmpty());
        EXPECT_TRUE(http.PostForm(url, "a=1", {}).error.startsWith("not an http or https address"));
        const platform::DownloadResult download =
            platform::DownloadToFile(url, ostra::test::TempDir().file("x"), {}, {});
        EXPECT_TRUE(download.error.startsWith("not an http or https address"));
    }
    // The scheme is matched case-insensitively, so "HTTPS" is accepted, and so is a port with
    // nothing behind it.
    for (const char* address : {"http://127.0.0.1:1/", "HTTPS://example.org/a?b=c"})
        EXPECT_TRUE(platform::RefusedAddress(QUrl(QString::fromLatin1(address))).isEmpty())
            << address;
}

// What a player reads of a failed request, from real failures on 127.0.0.1: nobody listening,
// a server that answers nothing, an error status, a reply too large, an address refused; and
// the table of the mapping itself.
#include <httplib.h>

#include <QNetworkReply>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "devserver/http_server.h"
#include "platform/http_client.h"
#include "platform/network_failure.h"

using namespace ostra;
using platform::NetworkFailure;

TEST(NetworkFailure, EveryKindReadsInChinese) {
    const struct {
        NetworkFailure failure;
        int status;
        const char* text;
    } rows[] = {
        {NetworkFailure::Refused, 0, "拒绝连接"},
        {NetworkFailure::TimedOut, 0, "连接超时"},
        {NetworkFailure::HostNotFound, 0, "找不到服务器"},
        {NetworkFailure::Certificate, 0, "证书无效"},
        {NetworkFailure::HttpStatus, 503, "服务器返回错误 503"},
        {NetworkFailure::Closed, 0, "服务器断开了连接"},
        {NetworkFailure::TooLarge, 0, "服务器的回复过大"},
        {NetworkFailure::Other, 0, "网络连接失败"},
        {NetworkFailure::None, 0, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::NetworkFailureText(row.failure, row.status), row.text);
    // The network library's errors as they come, and a request nobody classified.
    EXPECT_EQ(platform::NetworkFailureOf(QNetworkReply::OperationCanceledError, 0),
              NetworkFailure::TimedOut);
    EXPECT_EQ(platform::NetworkFailureOf(QNetworkReply::SslHandshakeFailedError, 0),
              NetworkFailure::Certificate);
    EXPECT_EQ(platform::NetworkFailureOf(QNetworkReply::ContentNotFoundError, 404),
              NetworkFailure::HttpStatus);
    platform::HttpResult unclassified;
    unclassified.status = 502;
    EXPECT_EQ(platform::NetworkFailureText(unclassified), "服务器返回错误 502");
}

TEST(NetworkFailure, RealFailuresOnLoopback) {
    devserver::HttpServer server;
    auto& s = server.server();
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(3000, 'x'), "text/plain");
    });
    ASSERT_GT(server.Start(), 0);
    // Accepts (the kernel does) and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closed = probe.serverPort();
    probe.close();

    platform::QtHttpClient http;
    platform::HttpOptions quick;
    quick.idleTimeoutMs = 300;
    quick.maxBodyBytes = 1000;
    const struct {
        QString url;
        const char* text;
    } rows[] = {
        {QStringLiteral("http://127.0.0.1:%1/x").arg(closed), "拒绝连接"},
        {QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()), "连接超时"},
        {server.base() + "/missing", "服务器返回错误 404"},
        {server.base() + "/big", "服务器的回复过大"},
        {QStringLiteral("file:///etc/passwd"), "地址无效"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url.toStdString());
        const platform::HttpResult result = http.Get(QUrl(row.url), quick);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());  // the technical text, for the trace
        EXPECT_EQ(platform::NetworkFailureText(result), row.text);
    }
}

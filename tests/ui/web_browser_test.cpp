// The notice page in the real browser engine offscreen: a page from a server on 127.0.0.1 loads,
// its script dialogs stay closed, its new windows are refused, and it goes nowhere but to http
// and https addresses.
#include <httplib.h>

#include <QApplication>
#include <QSignalSpy>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

#include "devserver/http_server.h"
#include "support/temp_dir.h"
#include "ui/controls/web_browser.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

// Serves `html` at /notice.html.
struct NoticeServer {
    devserver::HttpServer http;
    explicit NoticeServer(const std::string& html) {
        http.server().Get("/notice.html", [html](const httplib::Request&, httplib::Response& r) {
            r.set_content(html, "text/html; charset=utf-8");
        });
        EXPECT_GT(http.Start(), 0);
    }
    QString Url() const { return http.base() + "/notice.html"; }
};

}  // namespace

TEST(WebBrowserTest, LocalPageLoadsSilentlyAndOpensNoWindow) {
    NoticeServer server(R"(<html><head><title>公告</title></head>
<body style="background:#102030">
<script>
  alert("hello");
  var answer = confirm("sure?");
  window.open("about:blank", "_blank");
  document.title = "公告 " + answer;
</script></body></html>)");
    ui::TuWebBrowser browser;
    browser.resize(320, 200);
    browser.FOpenUrl = server.Url();
    browser.show();
    QSignalSpy loaded(&browser, &QWebEngineView::loadFinished);
    browser.NavigateToOpenUrl();
    // The script ran past its dialogs (a confirmation answers "no") and its window was refused.
    ASSERT_TRUE(test::WaitFor([&] { return browser.title() == QStringLiteral("公告 false"); }))
        << browser.title().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return browser.RefusedWindows() == 1; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    EXPECT_TRUE(loaded.first().first().toBool());
}

TEST(WebBrowserTest, NoAddressNoPage) {
    ui::TuWebBrowser browser;
    browser.SkinLoaded();
    EXPECT_TRUE(browser.isHidden());
    browser.NavigateToOpenUrl();
    EXPECT_TRUE(browser.isHidden());
    EXPECT_TRUE(browser.url().isEmpty());
}

TEST(WebBrowserTest, OnlyHttpAndHttpsAddressesAreVisited) {
    for (const char* address : {"http://127.0.0.1/", "https://example.org/a", "about:blank"})
        EXPECT_TRUE(ui::TuWebBrowser::MayNavigateTo(QUrl(QString::fromLatin1(address)))) << address;
    for (const char* address :
         {"file:///etc/passwd", "data:text/html,<p>x</p>", "mailto:a@b.c", "javascript:alert(1)",
          "ftp://127.0.0.1/", "ostra-custom:run", "about:config"})
        EXPECT_FALSE(ui::TuWebBrowser::MayNavigateTo(QUrl(QString::fromLatin1(address))))
            << address;

    // A notice address that is not on the web is not shown at all.
    test::TempDir dir;
    ui::TuWebBrowser local;
    local.FOpenUrl = QUrl::fromLocalFile(dir.write("notice.html", "<p>local</p>")).toString();
    local.NavigateToOpenUrl();
    EXPECT_TRUE(local.url().isEmpty());
    EXPECT_EQ(local.RefusedNavigations(), 1);

    // A page that tries other schemes stays where it is; nothing reaches the desktop.
    NoticeServer server(R"(<html><head><title>start</title></head><body><script>
  setTimeout(function() { location.href = "mailto:someone@example.org"; }, 0);
  setTimeout(function() { location.href = "file:///etc/passwd"; }, 10);
  setTimeout(function() { location.href = "ostra-custom:run"; }, 20);
  setTimeout(function() { document.title = "still here"; }, 200);
</script></body></html>)");
    ui::TuWebBrowser browser;
    browser.resize(320, 200);
    browser.FOpenUrl = server.Url();
    browser.show();
    browser.NavigateToOpenUrl();
    ASSERT_TRUE(test::WaitFor([&] { return browser.title() == "still here"; }))
        << browser.title().toStdString();
    EXPECT_EQ(browser.url().toString(), server.Url());
    // Unknown schemes are never passed on to the desktop's handlers, clicked or not.
    EXPECT_EQ(browser.page()->settings()->unknownUrlSchemePolicy(),
              QWebEngineSettings::DisallowUnknownUrlSchemes);
}

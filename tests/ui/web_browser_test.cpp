// The notice page in the real browser engine offscreen: a local page loads, its script dialogs
// stay closed and its new windows are refused.
#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/controls/web_browser.h"
#include "ui/ui_test_support.h"

using namespace ostra;

TEST(WebBrowserTest, LocalPageLoadsSilentlyAndOpensNoWindow) {
    test::TempDir dir;
    const QString page = dir.write("notice.html", R"(<html><head><title>公告</title></head>
<body style="background:#102030">
<script>
  alert("hello");
  var answer = confirm("sure?");
  window.open("about:blank", "_blank");
  document.title = "公告 " + answer;
</script></body></html>)");
    ui::TuWebBrowser browser;
    browser.resize(320, 200);
    browser.FOpenUrl = QUrl::fromLocalFile(page).toString();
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

/*
 * Hosts the notice page in a web engine view whose page lets through only http and https addresses
 * with a host, plus about:blank. It also refuses every new window and, while silent, every script
 * dialog. SilentPage does the refusing and adds each refusal to the view's counters. The skin sets
 * OpenUrl through ApplySkinProperty, SkinLoaded hides the view when no address came, and
 * NavigateToOpenUrl later shows and loads it.
 */
#include "ui/controls/web_browser.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "platform/trace.h"

namespace ostra::ui {

namespace {

class SilentPage : public QWebEnginePage {
  public:
    explicit SilentPage(TuWebBrowser* view) : QWebEnginePage(view), view_(view) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        // This runs for links, redirects and script navigations alike, so no page can step outside
        // the allowed schemes; the traced address leaves out user info and query.
        if (TuWebBrowser::MayNavigateTo(url))
            return true;
        platform::Trace(QStringLiteral("notice page: navigation to %1 refused")
                            .arg(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        view_->RefuseNavigation();
        return false;
    }
    // Returning null refuses the window, and the refusal is counted.
    QWebEnginePage* createWindow(WebWindowType) override {
        view_->RefuseWindow();
        return nullptr;
    }
    void javaScriptAlert(const QUrl& origin, const QString& msg) override {
        if (!view_->Silent())
            QWebEnginePage::javaScriptAlert(origin, msg);
    }
    // When silent, a confirm is answered as cancelled and a prompt returns false with no text.
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
        return view_->Silent() ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def,
                          QString* result) override {
        return view_->Silent() ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

  private:
    TuWebBrowser* view_;
};

}  // namespace

TuWebBrowser::TuWebBrowser(QWidget* parent) : QWebEngineView(parent) {
    Font.font = font();
    // The view is the page's parent, so the page goes with the view.
    setPage(new SilentPage(this));
    // Schemes the engine does not know would otherwise go to the desktop's handlers.
    page()->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    setContextMenuPolicy(Qt::NoContextMenu);
}

// OpenUrl must be text, else this returns false. The other listed names are accepted and ignored;
// any other name returns false.
bool TuWebBrowser::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "OpenUrl") {
        auto t = TextValue(value);
        if (!t)
            return false;
        FOpenUrl = *t;
        return true;
    }
    // ControlData is the ActiveX control's own state; the engine here keeps none.
    return name == "ControlData" || name == "Silent" || name == "RegisterAsBrowser" ||
           name == "RegisterAsDropTarget" || name == "Offline";
}

void TuWebBrowser::ColorChanged() {
    page()->setBackgroundColor(ToQColor(Color));
}

void TuWebBrowser::SkinLoaded() {
    if (FOpenUrl.trimmed().isEmpty())
        hide();
}

bool TuWebBrowser::MayNavigateTo(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // Among about: addresses only about:blank passes. A file: address, or an https one with no
    // host, is refused.
    if (scheme == u"about")
        return url.path() == u"blank";
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void TuWebBrowser::NavigateToOpenUrl() {
    if (FOpenUrl.trimmed().isEmpty())
        return;
    // fromUserInput gives a bare host name an http scheme, so such an OpenUrl still passes the
    // check.
    const QUrl url = QUrl::fromUserInput(FOpenUrl);
    // about:blank passes MayNavigateTo but is refused here, so it is counted as a refused
    // navigation rather than shown.
    if (!MayNavigateTo(url) || url.scheme() == u"about") {
        platform::Trace(QStringLiteral("notice page refused: %1").arg(FOpenUrl));
        RefuseNavigation();
        return;
    }
    show();
    platform::Trace(QStringLiteral("notice page: %1").arg(url.toString()));
    load(url);
}

QWebEngineView* TuWebBrowser::createWindow(QWebEnginePage::WebWindowType) {
    RefuseWindow();
    return nullptr;
}

}  // namespace ostra::ui

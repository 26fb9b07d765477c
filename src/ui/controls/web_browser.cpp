#include "ui/controls/web_browser.h"

#include <QWebEnginePage>

#include "platform/trace.h"

namespace ostra::ui {

namespace {

class SilentPage : public QWebEnginePage {
  public:
    explicit SilentPage(TuWebBrowser* view) : QWebEnginePage(view), view_(view) {}

  protected:
    QWebEnginePage* createWindow(WebWindowType) override {
        view_->RefuseWindow();
        return nullptr;
    }
    void javaScriptAlert(const QUrl& origin, const QString& msg) override {
        if (!view_->Silent())
            QWebEnginePage::javaScriptAlert(origin, msg);
    }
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
    setPage(new SilentPage(this));
    setContextMenuPolicy(Qt::NoContextMenu);
}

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

void TuWebBrowser::NavigateToOpenUrl() {
    if (FOpenUrl.trimmed().isEmpty())
        return;
    show();
    const QUrl url = QUrl::fromUserInput(FOpenUrl);
    platform::Trace(QStringLiteral("notice page: %1").arg(url.toString()));
    load(url);
}

QWebEngineView* TuWebBrowser::createWindow(QWebEnginePage::WebWindowType) {
    RefuseWindow();
    return nullptr;
}

}  // namespace ostra::ui

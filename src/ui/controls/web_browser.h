// The notice page: a real browser engine that never opens a window of its own and never shows
// a script's dialog. OpenUrl is the page the controller shows. It goes only to http and https
// addresses: a page cannot make it read local files or hand another scheme to the desktop.
#pragma once

#include <QWebEngineView>

#include "ui/skin/skin_control.h"

namespace ostra::ui {

class TuWebBrowser : public QWebEngineView, public SkinControl {
    Q_OBJECT
  public:
    explicit TuWebBrowser(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    void ColorChanged() override;
    // Without an address there is no page: the browser stays out of sight until it has one.
    void SkinLoaded() override;

    // Script dialogs and error boxes stay closed (the toolkit's silent mode).
    void SetSilent(bool silent) { silent_ = silent; }
    bool Silent() const { return silent_; }
    // Shows OpenUrl; an empty address leaves the browser hidden, and so does one that is not
    // http or https.
    void NavigateToOpenUrl();
    // Whether the page may go to `url`: http and https only ("about:blank" is the empty page).
    static bool MayNavigateTo(const QUrl& url);
    // Navigations to other schemes that were refused.
    int RefusedNavigations() const { return refusedNavigations_; }
    void RefuseNavigation() { ++refusedNavigations_; }
    // New-window requests the page made and was refused.
    int RefusedWindows() const { return refusedWindows_; }
    void RefuseWindow() { ++refusedWindows_; }

    QString FOpenUrl;

  protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

  private:
    bool silent_ = true;
    int refusedWindows_ = 0;
    int refusedNavigations_ = 0;
};

}  // namespace ostra::ui

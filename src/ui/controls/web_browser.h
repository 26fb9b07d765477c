// The notice page: a real browser engine that never opens a window of its own and never shows
// a script's dialog. OpenUrl is the page the controller shows.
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
    // Shows OpenUrl; an empty address leaves the browser hidden.
    void NavigateToOpenUrl();
    // New-window requests the page made and was refused.
    int RefusedWindows() const { return refusedWindows_; }
    void RefuseWindow() { ++refusedWindows_; }

    QString FOpenUrl;

  protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

  private:
    bool silent_ = true;
    int refusedWindows_ = 0;
};

}  // namespace ostra::ui

// The application's main window in the desktop's sense: it owns the task bar entry, lies exactly
// under the skinned main window and, on 32-bit displays, draws the main window's pictures with
// their per-pixel alpha as a see-through layer. It keeps the two windows together, brings the
// launcher's dialogs to the front when the launcher is activated, and runs a 1 s timer that
// watches the running game clients and makes the first connection after the tree is filled.
#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "core/client_app.h"
#include "ui/controls/window_drag.h"
#include "ui/main_form.h"

namespace ostra::ui {

// The game client with process number `pid` has not ended (a child that ended is reaped).
bool GameClientRunning(qint64 pid);

class TSplashForm_Login_OstraVx : public QWidget {
    Q_OBJECT
  public:
    // `title` is the configuration record's title; `app` may be null (a preview).
    explicit TSplashForm_Login_OstraVx(core::TuClientApp* app, const QString& title);

    void SetMainForm(TMainForm* form) { mainForm_ = form; }
    // Windows brought to the front, when visible, after the main window on activation (the
    // password change form, the registration form, the settings dialog).
    void AddFrontWindow(QWidget* window) { frontWindows_ << window; }

    void SetBounds(const QRect& geometry);
    void AlginMainForm();
    void ActivateHandler();
    void UpdateForm();
    void TimerTimer();
    // A second copy of the launcher asked for this one.
    void BringToFront();

    // What the layer shows (empty until UpdateForm draws on a 32-bit display).
    const QImage& Layer() const { return layer_; }

    // Connects to the server of the tree's selected node (its catalogue index, -1 for none).
    std::function<void(int serverIndex)> ConnectServer;
    // Whether the game client with this process number still runs.
    std::function<bool(qint64 pid)> ClientRunning = &GameClientRunning;

    QTimer Timer;

  protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPointer<core::TuClientApp> app_;
    QPointer<TMainForm> mainForm_;
    QList<QPointer<QWidget>> frontWindows_;
    QImage layer_;
    WindowDrag drag_;
};

}  // namespace ostra::ui
